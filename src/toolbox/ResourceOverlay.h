// A program that brings resources of its own (the print demonstration
// shell) lays the resource files of its folder over the application's: a
// resource the folder defines replaces the application's of the same type
// and id. QvLoadResourcesFrom(QvResourcesDir()) puts the application's back.
#pragma once

#include <string>

bool QvLoadResourcesOver(const std::string& folder);
