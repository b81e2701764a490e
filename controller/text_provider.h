// The one place that asks the DTM for texts. The DTM owns the translations; the component
// only carries English defaults for the numbered UI texts, used when the DTM has none.
#pragma once

#include "tavrik/common/com.h"
#include "tavrik/controller/text_resource.h"
#include "tavrik/common/dtm_interfaces.h"

#include <QString>

namespace tavrik {

class CTextProvider : public ITextResource {
public:
    // The first provider of the process fills the default table; later ones find it filled.
    CTextProvider();
    ~CTextProvider() override;

    CTextProvider(const CTextProvider&) = delete;
    CTextProvider& operator=(const CTextProvider&) = delete;

    // ITextResource
    QString GetText(const QString& key) override;
    QString GetUiText(unsigned int number) override;

    // The DTM interface that answers lookups; either may be null. When both are set the
    // primary one answers.
    void SetTextSourcePrimary(ComPtr<IDtmUiData> source);
    void SetTextSourceSecondary(ComPtr<IDtmUiServices> source);

    // *result becomes the DTM's answer, or "##" + key when there is no text source or the
    // DTM fails. Found means the answer differs from that marker (an empty answer is found).
    bool TryGetText(const QString& key, QString* result);

    // For names that may be text keys or plain text: the DTM's text, or `text` itself when
    // the DTM answers with a not-found marker (anything of 2 characters or more starting "##").
    QString Translate(const QString& text);

    // The built-in text for a number, or a null string when the table has none.
    static QString DefaultText(unsigned int number);

private:
    // The text source's answer; false when no source is set or the call failed or threw,
    // which counts as "not found" for every caller.
    bool AskTextSource(const QString& key, QString* answer) const;

    ComPtr<IDtmUiData> m_primary;
    ComPtr<IDtmUiServices> m_secondary;
};

}  // namespace tavrik
