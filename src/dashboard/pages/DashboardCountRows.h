#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

namespace nvl {

// A list of label and number rows that may run to thousands (a website's devices, the
// merged events), painted: only the rows in view are drawn, each label elided to one line,
// and assistive technology still finds every row, named by its label with the number as
// value.
//   device: the label and the number side by side in 12 px, 8 apart.
//   bar: the label and the number in 14 px over a 5-high capsule of `raised` filled from
//        the leading edge with mint to value × width ÷ scale; 10 apart.
class DashboardCountRows final : public QWidget
{
    Q_OBJECT

public:
    enum class Kind { device, bar };

    struct Row
    {
        QString label;
        std::optional<qint64> value;
    };
    // How a value is written ("—" for a missing one); asked only for the rows shown or read.
    using Format = std::function<QString(std::optional<qint64>)>;
    // How row i is named; likewise asked only for the rows shown or read: naming ten
    // thousand rows up front would hold the window while the list is made.
    using Label = std::function<QString(qsizetype)>;

    DashboardCountRows(Kind kind, QList<Row> rows, Format format, QWidget *parent = nullptr);
    DashboardCountRows(
        Kind kind, QList<std::optional<qint64>> values, Label label, Format format, QWidget *parent = nullptr);
    ~DashboardCountRows() override;

    // The values of `rows` (anything with an optional `value`), in order.
    template<typename Rows> static QList<std::optional<qint64>> valuesOf(const Rows &rows)
    {
        QList<std::optional<qint64>> values;
        values.reserve(rows.size());
        for (const auto &row : rows)
            values.append(row.value);
        return values;
    }

    Kind kind() const { return m_kind; }
    qsizetype count() const { return m_values.size(); }
    // Row i's label and number as shown.
    QString label(qsizetype row) const;
    QString number(qsizetype row) const;
    // The bars' scale: the largest value, 1 when there is none or it is below 2.
    qint64 scale() const { return m_scale; }
    // Where row i lies, and the width of its filled bar at the current width.
    QRect rowRect(qsizetype row) const;
    double fill(qsizetype row) const;
    qsizetype rowAt(const QPoint &point) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    int lineHeight() const;
    int rowHeight() const;
    int pitch() const;
    int totalHeight() const;
    const QString &elided(qsizetype row, int width);

    Kind m_kind;
    QList<std::optional<qint64>> m_values;
    Label m_label;
    Format m_format;
    mutable QHash<qsizetype, QString> m_labels;
    mutable QHash<qsizetype, QString> m_numbers;
    qint64 m_scale = 1;
    QHash<qsizetype, QString> m_elided;
    int m_elidedWidth = -1;
};

} // namespace nvl
