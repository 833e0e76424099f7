/*
 * Publishes, browses for and resolves services through the dns_sd C library. Each operation makes
 * a Request that owns a DNSServiceRef; when its socket becomes readable, the library runs the
 * operation's callback, which passes the answer to the listener. Publishing, browsing and
 * resolving each have one slot for a current Request, and starting one again retires its
 * predecessor first. Callbacks compare their Request with the slot, so an answer for a retired one
 * is dropped. Retired requests are freed on a later turn of the event loop, because a callback may
 * still be running inside them.
 */
#include "platform/DnsSdServiceDiscovery.h"

#include "platform/DebugLog.h"

#include <QSocketNotifier>
#include <QTimer>
#include <arpa/inet.h>
#include <dns_sd.h>

namespace {
// dns_sd wants the type without the trailing dot of its fully qualified form.
QByteArray dnsSdType(const QString &type)
{
    QString bare = type;
    // All trailing dots go: "_http._tcp." becomes "_http._tcp".
    while (bare.endsWith(QLatin1Char('.')))
        bare.chop(1);
    return bare.toUtf8();
}

// Null for an empty text: the library then chooses (default domain, host name).
const char *dnsSdOptional(const QByteArray &text) { return text.isEmpty() ? nullptr : text.constData(); }

QString dnsSdErrorText(int code)
{
    switch (code) {
    case kDNSServiceErr_NameConflict:
        return QStringLiteral("the name is in use");
    case kDNSServiceErr_Unknown:
        return QStringLiteral("no answer from the DNS-SD daemon (is avahi-daemon running?)");
    default:
        return QStringLiteral("DNS-SD error %1").arg(code);
    }
}
} // namespace

// One request to the daemon: its DNSServiceRef and the watch on its socket. The
// library calls the request's callback on this thread, inside process().
class DnsSdServiceDiscovery::Request
{
public:
    using Failure = std::function<void(Request *request, int errorCode)>;

    explicit Request(DnsSdServiceDiscovery *owner)
        : owner(owner)
    {
    }
    ~Request()
    {
        // The notifier goes before the ref because deallocating the ref closes the socket it
        // watches. A request whose call failed has a null ref and nothing to release.
        m_notifier.reset();
        if (ref)
            DNSServiceRefDeallocate(ref);
    }
    Request(const Request &) = delete;
    Request &operator=(const Request &) = delete;

    // Watches the socket of the request just made.
    void watch(Failure onFailure)
    {
        m_onFailure = std::move(onFailure);
        m_notifier = std::make_unique<QSocketNotifier>(DNSServiceRefSockFD(ref), QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), [this] { process(); });
    }
    void disable()
    {
        if (m_notifier)
            m_notifier->setEnabled(false);
    }

    DnsSdServiceDiscovery *owner;
    DNSServiceRef ref = nullptr;

private:
    void process()
    {
        // Runs the request's callback before it returns. That callback may retire this very
        // request, so the object must outlive the call.
        const DNSServiceErrorType error = DNSServiceProcessResult(ref);
        if (error != kDNSServiceErr_NoError) {
            // The daemon went away: no more answers will come on this socket.
            disable();
            if (m_onFailure)
                m_onFailure(this, error);
        }
    }

    std::unique_ptr<QSocketNotifier> m_notifier;
    Failure m_onFailure;
};

DnsSdServiceDiscovery::DnsSdServiceDiscovery(QObject *parent)
    : QObject(parent)
{
}

DnsSdServiceDiscovery::~DnsSdServiceDiscovery() = default;

void DnsSdServiceDiscovery::retire(std::unique_ptr<Request> &request)
{
    if (!request)
        return;
    request->disable();
    // The move leaves the caller's pointer null, so the identity checks in the callbacks fail from
    // here on and a new request can take the slot. With the discovery as the timer's context, the
    // clearing is dropped if the discovery dies first; its members then free the requests.
    m_retired.push_back(std::move(request));
    QTimer::singleShot(0, this, [this] { m_retired.clear(); });
}

bool DnsSdServiceDiscovery::publish(const QString &domain, const QString &type, const QString &name, quint16 port)
{
    stopPublishing();
    const QByteArray typeBytes = dnsSdType(type);
    const QByteArray domainBytes = domain.toUtf8();
    const QByteArray nameBytes = name.toUtf8();
    // A lambda without captures converts to the C callback type; the Request comes back through
    // the context pointer.
    auto registered = [](DNSServiceRef, DNSServiceFlags, DNSServiceErrorType errorCode, const char *serviceName,
                         const char *, const char *, void *context) {
        auto *request = static_cast<Request *>(context);
        DnsSdServiceDiscovery *self = request->owner;
        if (self->m_registration.get() != request || !self->listener())
            return;
        if (errorCode != kDNSServiceErr_NoError)
            self->listener()->servicePublishFailed(errorCode, dnsSdErrorText(errorCode));
        else
            self->listener()->servicePublished(QString::fromUtf8(serviceName));
    };
    auto request = std::make_unique<Request>(this);
    // The port goes in network byte order: 8080 (0x1F90) is passed as 0x901F on a little-endian
    // machine. The null host means this machine.
    const DNSServiceErrorType error =
        DNSServiceRegister(&request->ref, 0, kDNSServiceInterfaceIndexAny, dnsSdOptional(nameBytes), typeBytes.constData(),
                           dnsSdOptional(domainBytes), nullptr, htons(port), 0, nullptr, registered, request.get());
    if (error != kDNSServiceErr_NoError || !request->ref) {
        // After a failed call there is no ref to deallocate, so the destructor is made to skip it.
        request->ref = nullptr;
        // Reported from the event loop, as a failure the daemon sends later is.
        QTimer::singleShot(0, this, [this, error] { reportPublishFailed(error); });
        // True on this path too: the outcome reaches the caller through the listener.
        return true;
    }
    request->watch([this](Request *failed, int code) {
        if (m_registration.get() != failed)
            return;
        // Retired before the report, so the listener may publish again from inside its callback
        // without the new request being retired here.
        retire(m_registration);
        reportPublishFailed(code);
    });
    m_registration = std::move(request);
    return true;
}

void DnsSdServiceDiscovery::reportPublishFailed(int errorCode)
{
    if (listener())
        listener()->servicePublishFailed(errorCode, dnsSdErrorText(errorCode));
}

void DnsSdServiceDiscovery::stopPublishing() { retire(m_registration); }

void DnsSdServiceDiscovery::browse(const QString &type, const QString &domain)
{
    stopBrowsing();
    const QByteArray typeBytes = dnsSdType(type);
    const QByteArray domainBytes = domain.toUtf8();
    auto answered = [](DNSServiceRef, DNSServiceFlags flags, uint32_t, DNSServiceErrorType errorCode,
                       const char *serviceName, const char *serviceType, const char *replyDomain, void *context) {
        auto *request = static_cast<Request *>(context);
        DnsSdServiceDiscovery *self = request->owner;
        if (errorCode != kDNSServiceErr_NoError || self->m_browser.get() != request || !self->listener())
            return;
        // The interface index is not passed on, so a service reported on two interfaces reaches
        // the listener twice.
        const DiscoveredService service{QString::fromUtf8(serviceName), QString::fromUtf8(serviceType),
                                        QString::fromUtf8(replyDomain)};
        // Set while the library has further results at hand, so a listener can put off its own
        // update until the batch ends.
        const bool moreComing = flags & kDNSServiceFlagsMoreComing;
        if (flags & kDNSServiceFlagsAdd)
            self->listener()->serviceFound(service, moreComing);
        else
            self->listener()->serviceLost(service, moreComing);
    };
    auto request = std::make_unique<Request>(this);
    const DNSServiceErrorType error = DNSServiceBrowse(&request->ref, 0, kDNSServiceInterfaceIndexAny,
                                                       typeBytes.constData(), dnsSdOptional(domainBytes), answered,
                                                       request.get());
    if (error != kDNSServiceErr_NoError || !request->ref) {
        request->ref = nullptr;
        debugLog(QStringLiteral("DnsSdServiceDiscovery:browse:%1").arg(dnsSdErrorText(error)));
        return;
    }
    request->watch([this](Request *failed, int code) {
        if (m_browser.get() != failed)
            return;
        debugLog(QStringLiteral("DnsSdServiceDiscovery:browse ended:%1").arg(dnsSdErrorText(code)));
        retire(m_browser);
    });
    m_browser = std::move(request);
}

void DnsSdServiceDiscovery::stopBrowsing() { retire(m_browser); }

void DnsSdServiceDiscovery::resolve(const DiscoveredService &service)
{
    stopResolving();
    // Kept because the reply carries no separate name, type and domain; the listener is given the
    // service that was asked about.
    m_resolving = service;
    const QByteArray nameBytes = service.name.toUtf8();
    const QByteArray typeBytes = dnsSdType(service.type);
    // Resolving needs a definite domain, where publishing and browsing may pass null for the
    // default.
    const QByteArray domainBytes = service.domain.isEmpty() ? QByteArrayLiteral("local.") : service.domain.toUtf8();
    auto resolved = [](DNSServiceRef, DNSServiceFlags, uint32_t, DNSServiceErrorType errorCode, const char *,
                       const char *hostTarget, uint16_t port, uint16_t, const unsigned char *, void *context) {
        auto *request = static_cast<Request *>(context);
        DnsSdServiceDiscovery *self = request->owner;
        if (self->m_resolution.get() != request)
            return;
        // The first answer ends the resolution.
        self->retire(self->m_resolution);
        // The request is retired but not yet freed, so hostTarget can still be read below, and the
        // empty slot lets the listener start another resolution.
        if (!self->listener())
            return;
        if (errorCode != kDNSServiceErr_NoError)
            self->listener()->serviceResolveFailed(self->m_resolving, errorCode);
        else
            self->listener()->serviceResolved(self->m_resolving, QString::fromUtf8(hostTarget), ntohs(port));
    };
    auto request = std::make_unique<Request>(this);
    const DNSServiceErrorType error =
        DNSServiceResolve(&request->ref, 0, kDNSServiceInterfaceIndexAny, nameBytes.constData(),
                          typeBytes.constData(), domainBytes.constData(), resolved, request.get());
    if (error != kDNSServiceErr_NoError || !request->ref) {
        request->ref = nullptr;
        // The service is captured by value, since a further resolve() may have replaced
        // m_resolving by the time this runs.
        QTimer::singleShot(0, this, [this, service, error] { reportResolveFailed(service, error); });
        return;
    }
    request->watch([this](Request *failed, int code) {
        if (m_resolution.get() != failed)
            return;
        retire(m_resolution);
        reportResolveFailed(m_resolving, code);
    });
    m_resolution = std::move(request);
}

void DnsSdServiceDiscovery::reportResolveFailed(const DiscoveredService &service, int errorCode)
{
    if (listener())
        listener()->serviceResolveFailed(service, errorCode);
}

void DnsSdServiceDiscovery::stopResolving() { retire(m_resolution); }
