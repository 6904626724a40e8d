// Feeds arbitrary bytes to the XML reader. A document must either load or
// raise the reader's error; whatever loads must be written in a form that
// loads again.
#include "core/SimpleXML.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TJclSimpleXML doc;
    try {
        doc.LoadFromString(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const EJclSimpleXMLError&) {
        return 0;
    }
    const std::string written = doc.SaveToString();
    TJclSimpleXML again;
    try {
        again.LoadFromString(written);
    } catch (const EJclSimpleXMLError& e) {
        std::fprintf(stderr, "written document does not load: %s\n%s\n", e.what(), written.c_str());
        std::abort();
    }
    if (again.Root().Items().Count() != doc.Root().Items().Count()) {
        std::fprintf(stderr, "root children differ after writing\n%s\n", written.c_str());
        std::abort();
    }
    return 0;
}
