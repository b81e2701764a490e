/*
 * Turns the short declaration a component supplies into the full set of names and identifiers used
 * for it. The constructor copies as much of the declaration as the caller's size covers, then
 * Derive checks it step by step and fills the private data. The problem text doubles as the
 * validity flag: it starts non-empty and is cleared only after the last check has passed. Callers
 * should therefore test IsValid before using the other accessors, which may return partly filled
 * data.
 */
#include "tavrik/host/component_identity.h"

#include <QUuid>

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace tavrik {

namespace {

// The compile-time check in identity_check::IsProgId repeats this limit, so both must change
// together.
constexpr int kMaxProgIdLength = 39;

bool IsAsciiLetter(QChar c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}
bool IsAsciiDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// The empty test comes first because front() and back() need a character. "Acme.NodeUI" passes;
// "Acme", ".NodeUI", "Acme." and "Acme..UI" fail.
bool IsProgId(const QString& text) {
    if (text.isEmpty() || text.size() > kMaxProgIdLength || !IsAsciiLetter(text.front()) ||
        text.back() == u'.' || !text.contains(u'.') || text.contains(QLatin1String("..")))
        return false;
    for (QChar c : text)
        if (!IsAsciiLetter(c) && !IsAsciiDigit(c) && c != u'.') return false;
    return true;
}

bool IsName(const QString& text) {
    if (text.isEmpty() || IsAsciiDigit(text.front())) return false;
    for (QChar c : text)
        if (!IsAsciiLetter(c) && !IsAsciiDigit(c) && c != u'_') return false;
    return true;
}

// A given identifier, or one derived from the class identifier by a name-based UUID.
bool ResolveId(const char* given, const CLSID& clsid, const char* role, GUID* out) {
    if (given) return GUID::Parse(QString::fromLatin1(given), out);
    // The role is part of the hashed name, so one class identifier yields a different result for
    // each role. Changing the prefix or a role text would change the derived identifiers of
    // existing components.
    const QUuid derived = QUuid::createUuidV5(QUuid::fromString(clsid.ToString()),
                                              QByteArray("tavrik component ") + role);
    return GUID::Parse(derived.toString(QUuid::WithBraces), out);
}

}  // namespace

// The private data is the library's own: none of it is exported, whatever the class is.
class TAVRIK_UI_NO_EXPORT CComponentIdentity::Private {
public:
    // Makes a default-constructed identity invalid without a separate flag.
    QString problem = QStringLiteral("no identity was declared");
    QString progId;
    QString versionedProgId;
    QString className;
    QString interfaceName;
    QString appName;
    QString version;
    QString typeLibHelpText;
    CLSID clsid;
    IID interfaceId;
    GUID typeLibId;
    GUID appId;

    void Derive(const ComponentIdentity& declared);
};

CComponentIdentity::CComponentIdentity() : d(std::make_unique<Private>()) {}

CComponentIdentity::CComponentIdentity(const ComponentIdentity& declared, std::size_t declaredSize)
    : d(std::make_unique<Private>()) {
    // A component built before a field was added hands a shorter declaration; what it lacks
    // keeps its default, "not given".
    static_assert(std::is_trivially_copyable_v<ComponentIdentity>);
    ComponentIdentity read;
    // The smaller size wins, so neither object is overrun. With 8-byte pointers, a declared size
    // of 16 copies only progId and clsid; the version then stays 1.0 and the other pointers stay
    // null.
    std::memcpy(static_cast<void*>(&read), &declared, std::min(declaredSize, sizeof read));
    d->Derive(read);
}

// Copies the data, not the pointer, so each identity owns its own.
CComponentIdentity::CComponentIdentity(const CComponentIdentity& other)
    : d(std::make_unique<Private>(*other.d)) {}

CComponentIdentity& CComponentIdentity::operator=(const CComponentIdentity& other) {
    if (this != &other) *d = *other.d;
    return *this;
}

// Defined here because the unique_ptr can delete Private only where that class is complete.
CComponentIdentity::~CComponentIdentity() = default;

bool CComponentIdentity::IsValid() const {
    return d->problem.isEmpty();
}
const QString& CComponentIdentity::Problem() const {
    return d->problem;
}
const QString& CComponentIdentity::ProgId() const {
    return d->progId;
}
const QString& CComponentIdentity::VersionedProgId() const {
    return d->versionedProgId;
}
const QString& CComponentIdentity::ClassName() const {
    return d->className;
}
const QString& CComponentIdentity::InterfaceName() const {
    return d->interfaceName;
}
const QString& CComponentIdentity::AppName() const {
    return d->appName;
}
const QString& CComponentIdentity::Version() const {
    return d->version;
}
const QString& CComponentIdentity::TypeLibHelpText() const {
    return d->typeLibHelpText;
}
const CLSID& CComponentIdentity::Clsid() const {
    return d->clsid;
}
const IID& CComponentIdentity::InterfaceId() const {
    return d->interfaceId;
}
const GUID& CComponentIdentity::TypeLibId() const {
    return d->typeLibId;
}
const GUID& CComponentIdentity::AppId() const {
    return d->appId;
}

// Stops at the first failure, leaving its reason in problem and later fields unset. progId is
// stored before its check so that the message can quote it.
void CComponentIdentity::Private::Derive(const ComponentIdentity& declared) {
    progId = QString::fromLatin1(declared.progId ? declared.progId : "");
    if (!IsProgId(progId)) {
        problem = QStringLiteral("the ProgID '%1' is not Vendor.Name").arg(progId);
        return;
    }
    if (!declared.clsid || !GUID::Parse(QString::fromLatin1(declared.clsid), &clsid) ||
        clsid.IsNull()) {
        problem = QStringLiteral("the class identifier of %1 is not a GUID").arg(progId);
        return;
    }
    // These must follow the clsid check, since an identifier that is not given is hashed from
    // clsid.
    const struct {
        const char* given;
        const char* role;
        GUID* out;
    } ids[] = {{declared.interfaceId, "interface", &interfaceId},
               {declared.typeLibId, "type library", &typeLibId},
               {declared.appId, "application", &appId}};
    for (const auto& id : ids) {
        if (!ResolveId(id.given, clsid, id.role, id.out) || id.out->IsNull()) {
            problem = QStringLiteral("the %1 identifier of %2 is not a GUID")
                          .arg(QLatin1String(id.role), progId);
            return;
        }
    }
    if (declared.versionMajor < 0 || declared.versionMinor < 0) {
        problem = QStringLiteral("the version of %1 is negative").arg(progId);
        return;
    }
    // The first dot ends the application name and the last one starts the default name:
    // "Acme.Tools.NodeUI" gives "Acme" and "NodeUI".
    const qsizetype dot = progId.indexOf(u'.');
    const QString name = declared.name && *declared.name ? QString::fromLatin1(declared.name)
                                                         : progId.mid(progId.lastIndexOf(u'.') + 1);
    // A defaulted name needs this check too: "Acme.3D" is a valid ProgID, but "3D" starts with a
    // digit.
    if (!IsName(name)) {
        problem =
            QStringLiteral("the name '%1' of %2 is not letters, digits and '_'").arg(name, progId);
        return;
    }
    appName = progId.left(dot);
    // For "Acme.NodeUI" at version 2.1 this gives "Acme.NodeUI.2"; the minor number appears only
    // in version and the help text.
    versionedProgId = progId + u'.' + QString::number(declared.versionMajor);
    className = name + QStringLiteral(" Class");
    interfaceName = u'I' + name;
    version = QStringLiteral("%1.%2").arg(declared.versionMajor).arg(declared.versionMinor);
    typeLibHelpText = QStringLiteral("%1 %2 Type Library").arg(appName, version);
    // Must stay last, as an empty problem is what makes IsValid true.
    problem.clear();
}

}  // namespace tavrik
