#pragma once

#include <QString>
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>

// Tables of cases for the text operations: one row per input, and a failure
// names the operation and the input of its row.
namespace TextCaseTables {

using Transform = std::function<QString(const QString &)>;
using Predicate = std::function<bool(const QString &)>;

inline QString q(const char16_t *text)
{
    return QString::fromUtf16(text);
}

struct TransformCase
{
    const char *name;
    Transform transform;
    const char16_t *input;
    const char16_t *expected;
};

inline void expectTransforms(std::initializer_list<TransformCase> cases)
{
    for (const auto &c : cases)
        EXPECT_EQ(c.transform(q(c.input)), q(c.expected)) << c.name << " of [" << q(c.input).toStdString() << "]";
}

struct PredicateCase
{
    const char *name;
    Predicate predicate;
    const char16_t *input;
    bool expected;
};

inline void expectPredicates(std::initializer_list<PredicateCase> cases)
{
    for (const auto &c : cases)
        EXPECT_EQ(c.predicate(q(c.input)), c.expected) << c.name << " of [" << q(c.input).toStdString() << "]";
}

} // namespace TextCaseTables
