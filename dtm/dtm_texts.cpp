/*
 * Finds and loads the texts from JSON files in the program's Qt resources. The folder's listing
 * alone decides which languages exist: a locale is matched against it, and the chosen language is
 * laid over English. Nothing is kept between calls, so each one lists the folder and parses again.
 * A file that cannot be read or parsed is logged and gives no texts.
 */
#include "dtm/dtm_texts.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

namespace tavrik {

namespace {

Q_LOGGING_CATEGORY(lcDtmTexts, "tavrik.dtm.texts")

const QString kFolder = QStringLiteral(":/tavrik/dtm-texts/");
const QString kEnglish = QStringLiteral("en");
// Far more than the texts of a language take.
constexpr qint64 kMaxTextFileBytes = 1 << 20;

}  // namespace

QStringList DtmTextLanguages() {
    QStringList languages;
    const QStringList files =
        QDir(kFolder).entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    // Cuts the five characters of ".json", so "de.json" becomes "de".
    for (const QString& file : files) languages << file.chopped(5);
    return languages;
}

QString DtmTextLanguage(const QLocale& locale) {
    const QStringList languages = DtmTextLanguages();
    for (QString wanted : locale.uiLanguages()) {
        wanted.replace(QLatin1Char('_'), QLatin1Char('-'));
        // The whole name goes before the bare language, so with both files present "de-AT" gets
        // its own file, not "de".
        for (const QString& name : {wanted, wanted.section(QLatin1Char('-'), 0, 0)}) {
            for (const QString& language : languages) {
                // Returns the file's spelling, not the locale's, because DtmTextsOf looks the name
                // up case-sensitively.
                if (language.compare(name, Qt::CaseInsensitive) == 0) return language;
            }
        }
    }
    return kEnglish;
}

QMap<QString, QString> DtmTextsOf(const QString& language) {
    QMap<QString, QString> texts;
    // Only a listed name becomes a path; another returns empty without a warning.
    if (!DtmTextLanguages().contains(language)) return texts;
    const QString path = kFolder + language + QStringLiteral(".json");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxTextFileBytes) {
        qCWarning(lcDtmTexts, "%s: cannot be read", qPrintable(path));
        return texts;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        qCWarning(lcDtmTexts, "%s: at byte %d: not a JSON object of key to text: %s",
                  qPrintable(path), static_cast<int>(error.offset), qPrintable(error.errorString()));
        return texts;
    }
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        // Skips just this key, so in DtmTexts its English text stays.
        if (!it.value().isString()) {
            qCWarning(lcDtmTexts, "%s: the text of \"%s\" is no string", qPrintable(path),
                      qPrintable(it.key()));
            continue;
        }
        texts.insert(it.key(), it.value().toString());
    }
    return texts;
}

QMap<QString, QString> DtmTexts(const QLocale& locale) {
    QMap<QString, QString> texts = DtmTextsOf(kEnglish);
    const QString language = DtmTextLanguage(locale);
    if (language == kEnglish) return texts;
    const QMap<QString, QString> translated = DtmTextsOf(language);
    // insert() replaces the English text under the same key.
    for (auto it = translated.begin(); it != translated.end(); ++it) texts.insert(it.key(), *it);
    return texts;
}

}  // namespace tavrik
