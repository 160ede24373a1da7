#pragma once

#include "home/catalogue/MobileCatalogueItem.h"
#include "library/Language.h"

#include <QAbstractButton>
#include <QHash>

namespace nvl {

class LandingActions;

// One item of the bundled catalogue as a button that opens it: the wide featured card
// at the head of the skill directory, a card of the directory's grid, or a plain row
// of the update list and the search results. The shapes differ only in what they
// draw; none keeps state beyond its item.
class MobileCatalogueView final : public QAbstractButton
{
    Q_OBJECT
public:
    enum class Shape { feature, card, row };

    // `actions` must outlive the view.
    MobileCatalogueView(
        const LandingActions &actions, MobileCatalogueItem item, Shape shape, QWidget *parent = nullptr);

    const MobileCatalogueItem &item() const { return m_item; }
    Shape shape() const { return m_shape; }

    // The small label above the title in `shape` for `language`.
    static QString eyebrow(Shape shape, const MobileCatalogueItem &item, Language language);
    // The title's font: only the featured card follows the language's title design.
    static QFont titleFont(Shape shape, Language language);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct Layout;
    Layout layOut(qreal width) const;

    const LandingActions &m_actions;
    MobileCatalogueItem m_item;
    Shape m_shape;
    // Heights by width, for the language they were laid out in: every layout above the
    // view asks for the same widths again, and setting the text is the costly part.
    mutable Language m_heightsLanguage = Language::en;
    mutable QHash<int, int> m_heights;
};

} // namespace nvl
