#pragma once

class WorldObject;
struct ObjectDescription;

// The world object a description's AI type asks for (victims, bystanders,
// crew, ships, cargo), or null when the type is unknown or its values are
// missing. The description's entry must be set.
WorldObject* CreateMissionObject(const ObjectDescription& description);
