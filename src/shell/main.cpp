#include "library/Language.h"
#include "library/LibraryDatabase.h"
#include "library/LibraryError.h"
#include "library/Shelf.h"
#include "platform/Bundle.h"
#include "platform/Json.h"
#include "reader/ReaderScheme.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>
#include <exception>

using namespace nvl;

// Until the window exists, the program opens the bundled seed library and reports
// what it holds.
int main(int argc, char **argv)
{
    // The web engine learns its custom schemes only before the application object exists.
    ReaderScheme::registerScheme();
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);

    const QString seed = Bundle::resourcePath(QStringLiteral("Library.sqlite"));
    if (seed.isEmpty() || !QFileInfo::exists(seed)) {
        err << "norvale: the bundled library was not found\n";
        return 1;
    }

    try {
        const LibraryDatabase database(QUrl::fromLocalFile(seed), false);
        const LibraryRevision &revision = database.revision();
        out << "Library: " << seed << '\n';
        out << "Release: " << revision.releaseID << '\n';
        out << "Built:   " << revision.builtAt.toUTC().toString(Qt::ISODate) << '\n';
        out << "Commit:  " << revision.commit << '\n';
        out << "Reader feed data: " << (database.hasReaderV1() ? "yes" : "no") << '\n';
        for (Language language : allLanguages) {
            const auto counts = database.counts().value(raw(language));
            out << raw(language) << ':';
            for (Shelf shelf : collections()) {
                if (shelf == Shelf::all)
                    continue;
                out << ' ' << raw(shelf) << '=' << counts.value(raw(shelf));
            }
            out << '\n';
        }
    } catch (const LibraryError &error) {
        err << "norvale: " << error.what() << '\n';
        return 1;
    } catch (const std::exception &error) {
        err << "norvale: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
