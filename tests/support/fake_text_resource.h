// A text resource for tests: answers texts that a test maps, and otherwise what the text
// provider answers without a DTM (the not-found marker, or the built-in validation texts).
// Every number asked for is recorded.
#pragma once

#include "tavrik/controller/text_resource.h"

#include <QList>
#include <QMap>
#include <QString>

namespace tavrik::testing {

class FakeTextResource final : public ITextResource {
public:
    void SetText(const QString& key, const QString& text) { m_texts.insert(key, text); }
    void SetUiText(unsigned int number, const QString& text) { m_uiTexts.insert(number, text); }

    QString GetText(const QString& key) override {
        m_keysAsked.append(key);
        return m_texts.value(key, QStringLiteral("##") + key);
    }

    QString GetUiText(unsigned int number) override {
        m_numbersAsked.append(number);
        if (m_uiTexts.contains(number)) return m_uiTexts.value(number);
        const QString fallback = DefaultUiText(number);
        if (!fallback.isNull()) return fallback;
        return QStringLiteral("##UI_TEXT_") + QString::number(number);
    }

    const QList<QString>& KeysAsked() const { return m_keysAsked; }
    const QList<unsigned int>& NumbersAsked() const { return m_numbersAsked; }

    // The built-in English validation texts; null for any other number.
    static QString DefaultUiText(unsigned int number) {
        switch (number) {
            case 19:
                return QStringLiteral("Unknown validation error");
            case 20:
                return QStringLiteral("Numeric value must be within {min} and {max}");
            case 21:
                return QStringLiteral("String length must be within {min} and {max}");
            case 22:
                return QStringLiteral("Input is not a valid whole number");
            case 23:
                return QStringLiteral("Input is not a valid floating number");
            case 24:
                return QStringLiteral("Input value must be divisible by {step}");
            default:
                return QString();
        }
    }

private:
    QMap<QString, QString> m_texts;
    QMap<unsigned int, QString> m_uiTexts;
    QList<QString> m_keysAsked;
    QList<unsigned int> m_numbersAsked;
};

}  // namespace tavrik::testing
