#pragma once

#include <wx/docview.h>

// The single document holds no data: the editor plug-in keeps its own.
class CPelmoraDoc : public wxDocument {
public:
    CPelmoraDoc() = default;

    std::ostream& SaveObject(std::ostream& stream) override { return stream; }
    std::istream& LoadObject(std::istream& stream) override { return stream; }

private:
    wxDECLARE_DYNAMIC_CLASS(CPelmoraDoc);
};
