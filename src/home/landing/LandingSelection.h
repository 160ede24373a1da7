#pragma once

#include <QObject>
#include <QString>

namespace nvl {

// A text chosen on the landing page (a tab, a category, a search scope) that tab rails
// and facets write and follow: each one looks selected while the value equals its own,
// and redraws at once when anyone, the page included, changes it.
class LandingSelection final : public QObject
{
    Q_OBJECT
public:
    explicit LandingSelection(QString value = {}, QObject *parent = nullptr);

    const QString &value() const { return m_value; }
    // Emits changed() only when the text differs: choosing the chosen tab again is no change.
    void setValue(const QString &value);

Q_SIGNALS:
    void changed(const QString &value);

private:
    QString m_value;
};

} // namespace nvl
