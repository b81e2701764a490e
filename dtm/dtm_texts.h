// The demo DTM's texts in each language it speaks: the words of the export dialog and the
// parameter component (the DTM answers their keys through GetText), the numbered texts of
// the status bar, validators and indicators in the languages other than English (the library's
// own defaults are English), and the DTM's own messages. Each language is one JSON object of
// key to text, dtm/texts/LANGUAGE.json, compiled into the program; another language is another
// file listed with the others in CMakeLists.txt.
#pragma once

#include <QLocale>
#include <QMap>
#include <QString>
#include <QStringList>

namespace tavrik {

// The languages the DTM has texts in ("de", "en"), sorted.
QStringList DtmTextLanguages();

// Which of them serves `locale`: the first of its UI languages ("de-AT", then "de") that the
// DTM has, by the whole name or its language alone; "en" when it has none of them.
QString DtmTextLanguage(const QLocale& locale);

// The texts for `locale`: the English ones, with those of DtmTextLanguage(locale) over them,
// so that a key the language lacks is answered in English.
QMap<QString, QString> DtmTexts(const QLocale& locale);

// The texts of one language as its file gives them; empty for a language the DTM lacks.
QMap<QString, QString> DtmTextsOf(const QString& language);

}  // namespace tavrik
