/*
 * Starts the program, with the toolkit's entry point creating a pelmora::CPelmoraApp.
 */
#include "PelmoraApp.h"

wxIMPLEMENT_APP(pelmora::CPelmoraApp);
