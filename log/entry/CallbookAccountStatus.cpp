/*
 * Stores text by field and signals changes, including a first empty text.
 */
#include "log/entry/CallbookAccountStatus.h"

void CallbookAccountStatus::setText(const QString &field, const QString &text)
{
    if (m_texts.value(field) == text && m_texts.contains(field))
        return;
    m_texts.insert(field, text);
    emit changed(field);
}
