// Opaque menu reference. The menu layer (Menus.h) defines MenuInfo; code
// that only keeps or passes menus around needs nothing more than this.
#pragma once

struct MenuInfo;
typedef MenuInfo* MenuPtr;
typedef MenuPtr* MenuHandle;
typedef MenuHandle MenuRef;
