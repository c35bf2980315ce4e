#pragma once

// The wiring of the services tables the lower layers call up through.
void BindSimulationServices();
