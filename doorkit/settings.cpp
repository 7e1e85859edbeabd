// The settings the host program gives the kit, and DoorKitReset, which puts
// every record of the kit back to its start values.
#include "doorkit/doorkit.h"

DoorHostSettings DoorHost;

void DoorKitReset() {
  DoorSettings = {};
  DoorHost = {};
  DoorOutput = {};
  RenderLocalReset();
  DoorKeys = {};
  DoorWatch = {};
  DoorTasker = {};
  DoorConsole = {};
  DoorErrors = {};
  DoorLineReset();
}
