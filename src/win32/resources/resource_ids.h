#pragma once

// Resource identifiers shared by the resource script and the code that loads
// them (LoadIcon(instance, MAKEINTRESOURCE(IDI_PROGRAM))).
#define IDI_PROGRAM 1
