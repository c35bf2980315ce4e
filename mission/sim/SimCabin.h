#pragma once

// The cabin operations' calls into the mission, its crew persons and the
// crew voice (the cabin fields of gHelicopterServices); after the
// helicopter is built.
void BindCabinServices();
