// A PDF of our own drawing that shows other PDFs' pages as forms: the page
// of a placed file as Ghostscript converted it alone, put into the document
// by reference, so that no PostScript of another program runs with ours.
#pragma once

#include <string>
#include <vector>

// The name of the form of forms[n] (from 0) in the document's page
// resources: "QvPlaced1", "QvPlaced2" ...; its space is the unit square.
std::string QvPdfFormName(size_t n);
// Puts the first page of each of forms into the first page of document as a
// form XObject named by QvPdfFormName, scaled from its media box to the unit
// square; the document's content draws it with "w 0 0 h x y cm /Name Do".
// The pages' content and resources are copied as they are (no stream is
// decoded). The new document into *out; false, with *failed the index of the
// form at fault (forms.size() when it is the document's own or the library's)
// and *why, when a PDF cannot be read or its page is not one drawing.
bool QvPlacePdfForms(const std::string& document, const std::vector<const std::string*>& forms, std::string* out,
                     size_t* failed, std::string* why);
