#include "home/landing/LandingText.h"

#include "platform/ui/TextStyles.h"

#include <QLabel>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

QFont withFamilies(QStringList families, qreal pointSize, QFont::Weight weight, qreal letterSpacing)
{
    QFont font;
    // Scripts the first families lack fall through to the interface's CJK and Thai families.
    families.append(TextStyles::families());
    font.setFamilies(families);
    font.setPointSizeF(pointSize);
    font.setWeight(weight);
    if (letterSpacing != 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return font;
}

} // namespace

QFont LandingText::system(qreal pointSize, QFont::Weight weight, qreal letterSpacing)
{
    return withFamilies({}, pointSize, weight, letterSpacing);
}

QFont LandingText::monospaced(qreal pointSize, QFont::Weight weight, qreal letterSpacing)
{
    QFont font = withFamilies({u"Noto Sans Mono"_s, u"DejaVu Sans Mono"_s}, pointSize, weight, letterSpacing);
    font.setStyleHint(QFont::Monospace);
    return font;
}

bool LandingText::usesSerifTitles(Language language)
{
    return language == Language::en || language == Language::vi || language == Language::id;
}

QFont LandingText::entryTitle(qreal pointSize, QFont::Weight weight, Language language)
{
    if (!usesSerifTitles(language))
        return system(pointSize, weight);
    QFont font = withFamilies({u"Noto Serif"_s, u"DejaVu Serif"_s}, pointSize, weight, 0);
    font.setStyleHint(QFont::Serif);
    return font;
}

QLabel *LandingText::label(const QString &text, const QFont &font, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(font);
    return label;
}

} // namespace nvl
