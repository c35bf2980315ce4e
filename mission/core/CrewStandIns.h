#pragma once
// The crew members the mission registers.
#include "mission/crew/CrewPerson.h"
