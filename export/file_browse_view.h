// The export dialog's only view: a file chooser with a folder box, the folder's files of the
// chosen format, a file name and the export format (EDS or DCF). It writes nothing; the
// export edit model asks it for the full path and the format when the user presses OK.
//
// The keyboard works as in a file dialog: the view opens with the focus in the file name
// field, Return there presses the action area's OK button (shown as the default button),
// moving onto a file in the list puts its name into the field, and after a refused path the
// focus goes to the field to correct.
//
// The enabled state follows the controller's IsEditingAllowed. Besides on every
// OnUserLevelChanged it is applied on each Activate, so a dialog opened on a device that is
// online, or by a DTM that refused access, never starts editable with OK enabled: the edit
// model only has to ActivateView the view, nothing else.
#pragma once

#include "tavrik/common/com.h"
#include "export/file_browse_layout.h"
#include "tavrik/common/dtm_interfaces.h"
#include "tavrik/model/choice_collection.h"
#include "tavrik/views/application_view_base.h"

#include <QObject>
#include <QPointer>
#include <QString>

class QAction;
class QComboBox;
class QLineEdit;
class QPushButton;
class QToolBar;

namespace tavrik {

class CFileList;
class CFolderCombo;

class CFileBrowseView : public CApplicationViewBase<CFileBrowseView, 201> {
public:
    // Toolbar commands.
    static constexpr int kCommandUpperFolder = 11;
    static constexpr int kCommandCreateFolder = 12;

    // The part of a path that the export refused.
    enum class RefusedPart {
        kPath,      // the path as a whole (a shell namespace path)
        kFileName,  // the file name, or what is at the path
        kFolder,    // the folder the file would go in
    };

    // services may be null; the view then has no messages and no suggested folder.
    explicit CFileBrowseView(const ComPtr<IDtmUiServices>& services);
    ~CFileBrowseView() override;

    // The file name completed with the format's extension (when it has none) and with the
    // current folder (unless it is absolute); empty when no name was typed.
    QString GetFullPath();
    // True when the selected format is EDS.
    bool IsEdsFormat();

    // Enables the file list, folder box, file name, format list, both toolbar buttons (up
    // one folder, new folder) and the action area's OK button exactly when the controller
    // allows editing: without the right to edit nothing in the view changes the disk.
    void OnUserLevelChanged() override;
    // The base activation, then the enabled state; the first activation puts the focus in
    // the file name field unless it is in the view already.
    void Activate() override;

    // Gives the focus to the field where the user corrects the refused part: the folder box
    // for a folder (or a namespace path) that came from it, the file name field for a name,
    // and for a folder or path typed into the name.
    void FocusRefusedField(RefusedPart part);

    // GetFullPath's rule: folder "" stands for "./"; a name that starts with '/' is kept.
    static QString ComposeFullPath(const QString& folder, const QString& name,
                                   const QString& extension);
    // The name with its extension replaced (or added when it has none); empty stays empty.
    static QString ReplaceExtension(const QString& name, const QString& extension);

protected:
    void OnInitDialog() override;

private:
    QWidget* FindItem(int itemId) const;
    template <class TWidget>
    TWidget* ReplaceItem(int itemId);
    QString Text(const QString& key) const;
    void ShowDefaultFolder();
    void CreateToolbar();
    void FillFormats();
    void ApplyFormat();
    QString CurrentExtension() const;

    void OnFormatSelectionChanged();
    void OnItemChosen(const QString& name, bool isFolder);
    void OnUpperFolder();
    void OnCreateFolder();
    void OnReturnInFileName();
    // The action area's OK button, found among the widgets of the window the view is in.
    QPushButton* FindOkButton() const;

    ComPtr<IDtmUiMessages> m_messages;
    ComPtr<IDtmFileExport> m_fileExport;
    CFileBrowseLayout m_layout;
    CChoiceCollection m_formats;
    QPointer<CFolderCombo> m_folderCombo;
    QPointer<CFileList> m_fileList;
    QPointer<QLineEdit> m_fileName;
    QPointer<QComboBox> m_formatList;
    QPointer<QToolBar> m_toolbar;
    QPointer<QAction> m_upperFolderAction;
    QPointer<QAction> m_createFolderAction;
    bool m_activatedBefore = false;
    // The context of every widget connection: destroying the view drops them all, even
    // when the widgets outlive it.
    QObject m_connections;
};

}  // namespace tavrik
