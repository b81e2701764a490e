/*
 * Turns the declared texts of a component into checked identifiers and the names built from them.
 * The constructor works in steps that rely on earlier ones: the ProgID, the class identifier, the
 * identifiers that may derive from it, then version and name. The first failing step stores a
 * message in m_problem and returns, so the names at the end are set only when every check has
 * passed.
 */
#include "tavrik/host/component_identity.h"

#include <QUuid>

namespace tavrik {

namespace {

constexpr int kMaxProgIdLength = 39;

bool IsAsciiLetter(QChar c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}
bool IsAsciiDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// A leading dot already fails the first-letter test, so with the other dot tests no part between
// dots is empty. Digits may begin a later part: "Vendor.1" passes.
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
    // Only a null `given` leads to derivation; a given text that does not parse is an error.
    if (given) return GUID::Parse(QString::fromLatin1(given), out);
    // The same class identifier and role give the same UUID on every run, and the role keeps the
    // three identifiers apart. Changing either string changes the identifiers of existing
    // components.
    const QUuid derived = QUuid::createUuidV5(QUuid::fromString(clsid.ToString()),
                                              QByteArray("tavrik component ") + role);
    return GUID::Parse(derived.toString(QUuid::WithBraces), out);
}

}  // namespace

CComponentIdentity::CComponentIdentity(const ComponentIdentity& declared) {
    m_progId = QString::fromLatin1(declared.progId ? declared.progId : "");
    if (!IsProgId(m_progId)) {
        m_problem = QStringLiteral("the ProgID '%1' is not Vendor.Name").arg(m_progId);
        return;
    }
    if (!declared.clsid || !GUID::Parse(QString::fromLatin1(declared.clsid), &m_clsid) ||
        m_clsid.IsNull()) {
        m_problem = QStringLiteral("the class identifier of %1 is not a GUID").arg(m_progId);
        return;
    }
    const struct {
        const char* given;
        const char* role;
        GUID* out;
    } ids[] = {{declared.interfaceId, "interface", &m_interfaceId},
               {declared.typeLibId, "type library", &m_typeLibId},
               {declared.appId, "application", &m_appId}};
    // m_clsid must be set by now, since a missing identifier is derived from it.
    for (const auto& id : ids) {
        if (!ResolveId(id.given, m_clsid, id.role, id.out) || id.out->IsNull()) {
            m_problem = QStringLiteral("the %1 identifier of %2 is not a GUID")
                            .arg(QLatin1String(id.role), m_progId);
            return;
        }
    }
    if (declared.versionMajor < 0 || declared.versionMinor < 0) {
        m_problem = QStringLiteral("the version of %1 is negative").arg(m_progId);
        return;
    }
    const qsizetype dot = m_progId.indexOf(u'.');
    const QString name = declared.name && *declared.name ? QString::fromLatin1(declared.name)
                                                         : m_progId.mid(m_progId.lastIndexOf(u'.') + 1);
    // A name taken from the ProgID can fail here too: "Vendor.1" yields "1", which starts with a
    // digit.
    if (!IsName(name)) {
        m_problem = QStringLiteral("the name '%1' of %2 is not letters, digits and '_'")
                        .arg(name, m_progId);
        return;
    }
    // "Vendor.Part.Gauge" with version 2.1 and no declared name gives "Vendor",
    // "Vendor.Part.Gauge.2", "Gauge Class", "IGauge", "2.1" and "Vendor 2.1 Type Library".
    m_appName = m_progId.left(dot);
    m_versionedProgId = m_progId + u'.' + QString::number(declared.versionMajor);
    m_className = name + QStringLiteral(" Class");
    m_interfaceName = u'I' + name;
    m_version = QStringLiteral("%1.%2").arg(declared.versionMajor).arg(declared.versionMinor);
    m_typeLibHelpText = QStringLiteral("%1 %2 Type Library").arg(m_appName, m_version);
    m_problem.clear();
}

}  // namespace tavrik
