#pragma once

#include <QString>
#include <QUuid>

namespace nvl {

// A one-shot jump of the reader page to a heading of the open article. The fresh
// id makes two jumps to the same heading two different requests.
struct HeadingJump
{
    QString heading; // a heading id of the open article
    QUuid id;

    // A jump with a fresh id.
    explicit HeadingJump(QString heading);
    HeadingJump(QString heading, QUuid id);

    bool operator==(const HeadingJump &) const = default;
};

} // namespace nvl
