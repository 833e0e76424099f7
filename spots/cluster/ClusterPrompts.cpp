/*
 * Recognises login and password prompts by phrases searched for anywhere in a line, ignoring case,
 * and decides whether one is to be answered now. A connection runs from reset through
 * armLoginPrompt to armPasswordPrompt, while test is fed the incoming text.
 */
#include "spots/cluster/ClusterPrompts.h"

#include <QStringList>

namespace {

bool containsAny(const QString &line, std::initializer_list<const char *> words)
{
    for (const char *word : words)
        if (line.contains(QLatin1String(word), Qt::CaseInsensitive))
            return true;
    return false;
}

} // namespace

bool ClusterPrompts::isLoginPrompt(const QString &line)
{
    // Nodes that ask a caller to wait say "qrx:" beside the word.
    if (line.contains(QLatin1String("qrx:"), Qt::CaseInsensitive))
        return false;
    return containsAny(line, {"login:", "call:", "Callsign :", "Votre indicatif:", "sign:", "javAPRSSrvr",
                              "enter your cal"});
}

bool ClusterPrompts::isPasswordPrompt(const QString &line)
{
    return containsAny(line, {"password:", "Password :", "Mot de passe:"});
}

void ClusterPrompts::reset()
{
    m_waitingForLoginPrompt = false;
    m_waitingForPasswordPrompt = false;
    m_spotLineSeen = false;
}

void ClusterPrompts::armPasswordPrompt(bool passwordHeld)
{
    // Once a spot line has been seen, arming has no effect until reset.
    m_waitingForPasswordPrompt = passwordHeld && !m_spotLineSeen;
}

ClusterPrompts::Reply ClusterPrompts::test(const QString &line)
{
    if (line.startsWith(QLatin1String("DX de "), Qt::CaseInsensitive)) {
        m_spotLineSeen = true;
        m_waitingForPasswordPrompt = false;
    }
    // The cheap flag test comes first. exchange then returns the old value and clears it in one
    // step, so if two threads match the same prompt, only one of them sends the reply.
    if (m_waitingForPasswordPrompt && isPasswordPrompt(line) && m_waitingForPasswordPrompt.exchange(false))
        return Reply::sendPassword;
    if (m_waitingForLoginPrompt && isLoginPrompt(line) && m_waitingForLoginPrompt.exchange(false))
        return Reply::sendCallSign;
    return Reply::none;
}
