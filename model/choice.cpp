#include "tavrik/model/choice.h"

#include <utility>

namespace tavrik {

// The private data is the library's own: none of it is exported, whatever the class is.
class TAVRIK_UI_NO_EXPORT CChoice::Private : public QSharedData {
public:
    int value = 0;
    QString caption;
    QString tag;
    bool isEmpty = false;

    // The data of every default choice (and of a choice moved from) until it changes, so
    // that making one allocates nothing.
    static const QSharedDataPointer<Private>& Default() {
        static const QSharedDataPointer<Private> data(new Private);
        return data;
    }
};

CChoice::CChoice() : d(Private::Default()) {}

CChoice::CChoice(const QString& caption, const QString& tag, int value) : d(new Private) {
    d->value = value;
    d->caption = caption;
    d->tag = tag;
}

CChoice::CChoice(const CChoice& other) = default;

CChoice::CChoice(CChoice&& other) noexcept : d(Private::Default()) {
    d.swap(other.d);
}

CChoice& CChoice::operator=(const CChoice& other) = default;

CChoice& CChoice::operator=(CChoice&& other) noexcept {
    if (this != &other) d = std::exchange(other.d, Private::Default());
    return *this;
}

CChoice::~CChoice() = default;

CChoice CChoice::MakeEmpty() {
    static const CChoice empty = [] {
        CChoice choice;
        choice.d->isEmpty = true;
        return choice;
    }();
    return empty;
}

int CChoice::GetValue() const {
    return d->value;
}

void CChoice::SetValue(int value) {
    d->value = value;
}

const QString& CChoice::GetCaption() const {
    return d->caption;
}

void CChoice::SetCaption(const QString& caption) {
    d->caption = caption;
}

const QString& CChoice::GetTag() const {
    return d->tag;
}

void CChoice::SetTag(const QString& tag) {
    d->tag = tag;
}

bool CChoice::IsEmpty() const {
    return d->isEmpty;
}

bool operator==(const CChoice& a, const CChoice& b) {
    return a.d == b.d || (a.d->value == b.d->value && a.d->caption == b.d->caption &&
                          a.d->tag == b.d->tag && a.d->isEmpty == b.d->isEmpty);
}

}  // namespace tavrik
