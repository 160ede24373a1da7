#pragma once

#include <QStringView>

namespace nvl {

// Receives the element-start events of an XML parse and remembers whether the
// document's root is an SVG element. Only the first element counts: an SVG drawing
// nested inside some other document does not make that document an SVG image.
// The parse runs with namespace processing on, so the root is judged by its
// namespace URI and local name, whatever prefix the document wrote.
class SVGSource
{
public:
    static constexpr QStringView svgNamespace = u"http://www.w3.org/2000/svg";

    void startElement(QStringView localName, QStringView namespaceUri);

    bool checkedRoot() const { return m_checkedRoot; }
    bool isSVG() const { return m_isSVG; }

private:
    bool m_checkedRoot = false;
    bool m_isSVG = false;
};

} // namespace nvl
