#include "tavrik/model/ui_event_base.h"

namespace tavrik {

// The private data is the library's own: none of it is exported, whatever the class is.
class TAVRIK_UI_NO_EXPORT CUIEventBase::Private {
public:
    explicit Private(int kind) : kind(kind) {}

    int kind;
    bool failed = false;
    QString message;
};

CUIEventBase::CUIEventBase(int kind) : d(std::make_unique<Private>(kind)) {}

CUIEventBase::CUIEventBase(const CUIEventBase& other) : d(std::make_unique<Private>(*other.d)) {}

CUIEventBase& CUIEventBase::operator=(const CUIEventBase& other) {
    if (this != &other) *d = *other.d;
    return *this;
}

CUIEventBase::~CUIEventBase() = default;

int CUIEventBase::GetKind() const {
    return d->kind;
}

bool CUIEventBase::IsFailed() const {
    return d->failed;
}

QString CUIEventBase::GetFailureText() const {
    return d->failed ? d->message : QString();
}

void CUIEventBase::SetFailed(const QString& message) {
    d->failed = true;
    d->message = message;
}

}  // namespace tavrik
