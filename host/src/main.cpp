/*
 * Starts the program with CPelmoraApp as its wxWidgets application class.
 */
#include "PelmoraApp.h"

wxIMPLEMENT_APP(CPelmoraApp);
