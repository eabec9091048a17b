// velmora: starts the app on a device root.
#include "Launcher.h"

int main(int argc, char** argv) { return Launcher::main(argc, argv); }
