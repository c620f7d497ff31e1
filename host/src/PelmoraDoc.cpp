/*
 * Gives the document, which holds no data, its wxWidgets run-time class information.
 */
#include "PelmoraDoc.h"

wxIMPLEMENT_DYNAMIC_CLASS(CPelmoraDoc, wxDocument);
