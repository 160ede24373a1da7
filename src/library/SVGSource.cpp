/*
 * Latches the verdict on the first start event; later events return without comparing.
 */
#include "library/SVGSource.h"

namespace nvl {

void SVGSource::startElement(QStringView localName, QStringView namespaceUri)
{
    if (m_checkedRoot)
        return;
    m_checkedRoot = true;
    m_isSVG = localName == u"svg" && namespaceUri == svgNamespace;
}

} // namespace nvl
