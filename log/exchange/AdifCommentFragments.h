#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The comment of the entry is made of the COMMENT fields, the notes fields and
// the "TAG:value" items of fields without a place of their own. They are
// gathered first and joined once the record is read, so that no field's text
// is lost to another that comes later, whatever their order.
class AdifCommentFragments
{
public:
    void addComment(const QString &text) { m_comments.append(text); }
    void addNote(const QString &text) { m_additions.append({text, false}); }
    // Items are kept once: written back from the comment, they come in again.
    void addItem(const QString &text) { m_additions.append({text, true}); }

    bool isEmpty() const { return m_comments.isEmpty() && m_additions.isEmpty(); }
    // The entry's comment with the fragments of the record: `held` is what the
    // entry held before, which the record's COMMENT replaces.
    QString joinedWith(const QString &held) const;

private:
    struct Addition
    {
        QString text;
        bool isItem;
    };
    QStringList m_comments;
    QList<Addition> m_additions;
};
