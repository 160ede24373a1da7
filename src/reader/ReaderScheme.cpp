#include "reader/ReaderScheme.h"

#include <QWebEngineUrlScheme>

namespace nvl::ReaderScheme {

void registerScheme()
{
    // Secure so the page is a secure context; local so no web page could ever embed or
    // link it. Never ContentSecurityPolicyIgnored: the page's own policy must hold.
    if (QWebEngineUrlScheme::schemeByName(name).name() == name)
        return;
    QWebEngineUrlScheme scheme(name);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::LocalScheme);
    QWebEngineUrlScheme::registerScheme(scheme);
}

} // namespace nvl::ReaderScheme
