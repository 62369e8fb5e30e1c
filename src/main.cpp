// The application's entry.
#include "app/Shell.h"

int main(int argc, char** argv) { return QvApplicationMain(argc, argv); }
