#include "export/edit_model.h"

#include "tavrik/common/string_utils.h"
#include "tavrik/common/xml.h"
#include "tavrik/controller/action_area.h"
#include "tavrik/controller/identification_area.h"
#include "tavrik/controller/status_area.h"
#include "tavrik/controller/text_resource.h"
#include "export/file_browse_view.h"
#include "tavrik/model/action_event.h"
#include "tavrik/model/ui_controller.h"

#include <QByteArray>
#include <QFile>
#include <QWidget>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

namespace tavrik {

namespace {

constexpr int kKindDtmInformation = 1;
constexpr int kKindSecondLine = 21;
// The status bar shows "Data set" as the data source.
constexpr int kDataSourceDataSet = 1;
constexpr int kAlignRight = 0;
constexpr int kAlignLeft = 1;

const QString kPrivateDialogXPath = QStringLiteral("//@isPrivateDialogEnabled");
const QString kStateXPath = QStringLiteral("//@state");
const QString kRootElement = QStringLiteral("DTMInfo");
const QString kTagAttribute = QStringLiteral("tag");

QString ReadValue(IDtmUiServices* services, const QString& name) {
    Variant value;
    ThrowIfFailed(services->GetValue(name, &value));
    return value.ToString();
}

QString ReadDtmInformation(IDtmUiServices* services) {
    QString xml;
    ThrowIfFailed(services->GetDtmInformation(&xml));
    return xml;
}

// Empty when the document did not parse or its root carries no tag.
QString DtmInformationTag(const XmlDocument* document) {
    if (!document) return {};
    const XmlNode root = document->SelectSingleNode(kRootElement);
    if (!root) return {};
    return root.Attribute(kTagAttribute);
}

// The part after the last '/', trailing ones left out; the whole path when there is none.
QString FileNameOf(QString path) {
    while (path.endsWith(QLatin1Char('/'))) path.chop(1);
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

bool IsReadOnly(const struct stat& info) {
    // Write permission for nobody: the owner's bit alone would not hold for root, who may
    // write anyway.
    return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

// True when another open file holds a lock on the file that a writer would conflict with:
// a whole-file lock (flock) or a record lock (fcntl, lockf) on any part of it. The two kinds
// are independent, so each needs its own probe. An open file description probe sees record
// locks of other processes and of this one alike.
bool IsLockedByAnother(int fd) {
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return true;
    // Our own probe lock goes with the descriptor; drop it now all the same.
    ::flock(fd, LOCK_UN);
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = 0;
    probe.l_len = 0;  // to the end of the file, however far it grows
    if (::fcntl(fd, F_OFD_GETLK, &probe) == 0) return probe.l_type != F_UNLCK;
    // A kernel without open file description locks: the per-process probe still sees the
    // locks of every other program.
    probe = {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    if (::fcntl(fd, F_GETLK, &probe) == 0) return probe.l_type != F_UNLCK;
    return true;
}

// Opens the existing regular file for writing with nobody else holding it, and closes it at
// once: no create, no truncation. Anything but a regular file (a folder, a FIFO, a device, a
// socket, a link to one of them or to nothing) is not a target an export may replace. The
// open is non-blocking, and what was opened is checked again, so a FIFO or device swapped in
// after the stat is neither waited on nor taken.
bool CanOpenExclusivelyForWriting(const QByteArray& nativePath, const struct stat& info) {
    if (!S_ISREG(info.st_mode)) return false;
    const int fd = ::open(nativePath.constData(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat opened {};
    const bool writable =
        ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && !IsLockedByAnother(fd);
    ::close(fd);
    return writable;
}

bool IsExistingFolder(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

CEditModel::CEditModel() = default;

CEditModel::~CEditModel() = default;

bool CEditModel::IsOnlineState(const QString& state) {
    return state == u"CommunicationSet" || state == u"GoingOnline" || state == u"GoingOffline" ||
           state == u"Online";
}

void CEditModel::UpdateUI(int kind, const QString& xml) {
    try {
        IUIController* controller = GetController();
        if (kind == kKindDtmInformation) {
            const auto document = LoadSharedXmlDocument(xml);
            if (!document) return;
            const QString privateDialog = SelectValue(document.get(), kPrivateDialogXPath, {});
            if (!privateDialog.isEmpty() && controller) {
                if (IActionArea* actionArea = controller->GetActionArea())
                    actionArea->EnableButton(kActionHelp, privateDialog == u"1");
            }
            m_deviceOnline = IsOnlineState(SelectValue(document.get(), kStateXPath, {}));
            if (CFileBrowseView* view = GetActiveFileBrowseView()) view->OnUserLevelChanged();
        } else if (kind == kKindSecondLine) {
            if (!controller) return;
            if (IIdentificationArea* area = controller->GetIdentificationArea())
                area->SetSecondLine(xml);
        }
    } catch (...) {
        // An update never fails the DTM's notification.
    }
}

void CEditModel::CreateViews() {
    try {
        IUIController* controller = GetController();
        if (!controller) return;
        // Qt decodes images without a library to start and stop around the identification step.

        // Identification. Without IDtmUiServices the first value cannot be read, and the
        // dialog gets nothing further.
        const ComPtr<IDtmUiServices> services = GetDtmUiServices();
        if (!services) return;
        IIdentificationArea* identification = controller->GetIdentificationArea();
        const QString logoPath = ReadValue(services.Get(), QStringLiteral("CompanyLogoPath"));
        if (identification) identification->SetRightImageFromFile(logoPath);
        const QString imagePath = ReadValue(services.Get(), QStringLiteral("DeviceImagePath"));
        if (identification) identification->SetLeftImageFromFile(imagePath);
        const auto information = LoadSharedXmlDocument(ReadDtmInformation(services.Get()));
        // A dialog opened on a device that is already online must start not editable,
        // before the first update arrives.
        if (information)
            m_deviceOnline = IsOnlineState(SelectValue(information.get(), kStateXPath, {}));
        if (identification) identification->SetSecondLine(DtmInformationTag(information.get()));
        const QString thirdLine =
            ReadValue(services.Get(), QStringLiteral("IDENTIFICATION_3RD_LINE"));
        if (identification) identification->SetThirdLine(thirdLine);

        if (IActionArea* actionArea = controller->GetActionArea()) {
            actionArea->AddButton(kActionHelp, Text(QStringLiteral("ACTION_LABEL_HELP")),
                                  kAlignLeft);
            actionArea->AddButton(kActionOk, Text(QStringLiteral("ACTION_LABEL_OK")), kAlignRight);
            actionArea->AddButton(kActionCancel, Text(QStringLiteral("ACTION_LABEL_CANCEL")),
                                  kAlignRight);
            actionArea->EnableButton(kActionHelp, controller->IsPrivateDialogEnabled());
        }

        if (IStatusArea* statusArea = controller->GetStatusArea())
            statusArea->SetDataSource(kDataSourceDataSet);

        controller->HideNavigationArea(true);
        controller->HideToolbarArea(true);

        if (!CreateFileBrowseView(controller, services)) return;
        // The view applies the enabled state when it is activated, so a device that is
        // already online (read above) or a refused access disables the dialog from the start.
        controller->ActivateView(kFileBrowseViewId);
    } catch (...) {
        // The dialog stays as far as it got.
    }
}

bool CEditModel::CreateFileBrowseView(IUIController* controller,
                                      const ComPtr<IDtmUiServices>& services) {
    // The panel is a child window: without the window it belongs in (a control that is not
    // activated in place) it cannot be created, and a view without one would only hold on
    // to the DTM.
    QWidget* parent = controller->GetViewParentWindow();
    if (!parent) return false;
    auto view = std::make_unique<CFileBrowseView>(services);
    view->SetTextResource(GetTextProvider());
    view->SetController(controller);
    if (!view->Create(parent)) return false;
    view->SetHelpContextId(kFileBrowseHelpContextId);
    view->SetViewId(kFileBrowseViewId);
    if (controller->AddView(kFileBrowseViewId, view.get())) {
        view.release();
        return true;
    }
    // Still ours: the window goes first, as long as it lives it may call into the view.
    if (QWidget* window = view->GetWindow()) delete window;
    return true;
}

CFileBrowseView* CEditModel::GetActiveFileBrowseView() const {
    IUIController* controller = GetController();
    if (!controller) return nullptr;
    return dynamic_cast<CFileBrowseView*>(controller->GetView(controller->GetActiveViewId()));
}

bool CEditModel::IsValidFileName(const QString& name) {
    // One or more name characters, then at most one '.' followed by one or more of them. A
    // plain scan: its cost stays linear and its stack flat for names of any length the field
    // takes. Only ASCII letters, digits, '-' and '_' count as name characters.
    const auto isNameChar = [](char16_t c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
               c == u'-' || c == u'_';
    };
    qsizetype run = 0;  // name characters since the start or the dot
    bool dotSeen = false;
    for (const QChar ch : name) {
        const char16_t c = ch.unicode();
        if (isNameChar(c)) {
            ++run;
        } else if (c == u'.' && !dotSeen && run > 0) {
            dotSeen = true;
            run = 0;
        } else {
            return false;
        }
    }
    return run > 0;
}

void CEditModel::ShowHelp(int, quint32) {
    RequestHelp();
}

bool CEditModel::IsEditingAllowed() {
    IUIController* controller = GetController();
    if (!controller) return false;
    return controller->IsAccessGranted() && !m_deviceOnline;
}

bool CEditModel::OnActionEvent(CActionEvent& event) {
    switch (event.GetActionId()) {
        case kActionHelp:
            RequestHelp();
            break;
        case kActionOk:
            ExportFile();
            break;
        case kActionCancel:
            CloseUserInterface();
            break;
        default:
            break;
    }
    return true;
}

void CEditModel::ExportFile() {
    try {
        CFileBrowseView* view = GetActiveFileBrowseView();
        if (!view) return;
        const QString path = view->GetFullPath();
        if (path.isEmpty()) return;

        const ComPtr<IDtmUiServices> services = GetDtmUiServices();
        const ComPtr<IDtmUiMessages> messages = QueryOptional<IDtmUiMessages>(services.Get());
        // Without IDtmUiMessages a refusal ends the action all the same, only unseen. After the
        // message the user goes on where the path needs correcting, not on OK.
        using Part = CFileBrowseView::RefusedPart;
        const auto report = [&](const char* key, Part part) {
            if (!messages) return;
            const QString title = Text(QStringLiteral("TITLE_EXCLAMATION"));
            const QString message = Text(QString::fromLatin1(key));
            ThrowIfFailed(messages->ShowMessage(0, title, message));
            // The DTM's message loop may have closed the view meanwhile.
            if (CFileBrowseView* shown = GetActiveFileBrowseView()) shown->FocusRefusedField(part);
        };

        if (path.contains(QStringLiteral("::")))
            return report("MESSAGE_INVALID_PATH", Part::kPath);
        if (!IsValidFileName(FileNameOf(path)))
            return report("MESSAGE_INVALID_FILE_NAME_CHARS", Part::kFileName);

        const QByteArray nativePath = QFile::encodeName(path);
        // Anything at the path counts, a link that points nowhere included: following it
        // would let the DTM create a file outside the folder the user chose, unasked.
        struct stat linkInfo {};
        if (::lstat(nativePath.constData(), &linkInfo) == 0) {
            if (!messages) return;
            const QString title = Text(QStringLiteral("TITLE_QUESTION"));
            const QString question = Text(QStringLiteral("QUESTION_MESSAGE_FILE_EXIST"));
            VARIANT_BOOL overwrite = VARIANT_FALSE;
            ThrowIfFailed(messages->AskQuestion(title, question, &overwrite));
            if (overwrite != VARIANT_TRUE) return;
            // A link is judged by what it points to: the export writes through it.
            struct stat info {};
            if (::stat(nativePath.constData(), &info) != 0)
                return report("MESSAGE_FILE_UNWRITABLE", Part::kFileName);
            if (IsReadOnly(info)) return report("MESSAGE_FILE_READONLY", Part::kFileName);
            if (!CanOpenExclusivelyForWriting(nativePath, info))
                return report("MESSAGE_FILE_UNWRITABLE", Part::kFileName);
        }

        if (!IsExistingFolder(FolderOf(path)))
            return report("MESSAGE_INVALID_FOLDER", Part::kFolder);

        if (const ComPtr<IDtmFileExport> fileExport =
                QueryOptional<IDtmFileExport>(services.Get())) {
            // The DTM may have run its own event loop for the question; the view is looked
            // up again rather than trusted to have survived it.
            view = GetActiveFileBrowseView();
            if (!view) return;
            VARIANT_BOOL written = VARIANT_FALSE;
            // The answer is the DTM's to report; only a failed call keeps the dialog open.
            ThrowIfFailed(view->IsEdsFormat() ? fileExport->ExportEds(path, &written)
                                              : fileExport->ExportDcf(path, &written));
        }
        if (services) ThrowIfFailed(services->CloseUI(GetInvokeId()));
    } catch (...) {
        // The dialog stays open with the user's input as it was.
    }
}

void CEditModel::RequestHelp() {
    try {
        const ComPtr<IDtmUiServices> services = GetDtmUiServices();
        const ComPtr<IDtmUiHelp> help = QueryOptional<IDtmUiHelp>(services.Get());
        if (!help) return;
        help->OpenHelp(GetFunctionId(), 0);
    } catch (...) {
        // A DTM that cannot show its help leaves the dialog as it is.
    }
}

void CEditModel::CloseUserInterface() {
    try {
        if (const ComPtr<IDtmUiServices> services = GetDtmUiServices())
            services->CloseUI(GetInvokeId());
    } catch (...) {
    }
}

QString CEditModel::Text(const QString& key) const {
    ITextResource* textProvider = GetTextProvider();
    return textProvider ? textProvider->GetText(key) : QString();
}

}  // namespace tavrik
