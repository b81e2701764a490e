<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>CFdtIPAddressControl</name>
    <message>
        <source>%1, part %2 of %3</source>
        <translation>%1, Teil %2 von %3</translation>
    </message>
</context>
<context>
    <name>CFrameHost</name>
    <message>
        <source>&amp;Device</source>
        <translation>&amp;Gerät</translation>
    </message>
    <message>
        <source>&amp;Connected</source>
        <translation>&amp;Verbunden</translation>
    </message>
    <message>
        <source>&amp;Observer</source>
        <translation>&amp;Beobachter</translation>
    </message>
    <message>
        <source>&amp;Private dialog enabled</source>
        <translation>P&amp;rivater Dialog erlaubt</translation>
    </message>
    <message>
        <source>Co&amp;mmunicating</source>
        <translation>&amp;Kommuniziert</translation>
    </message>
    <message>
        <source>Modified in &amp;device</source>
        <translation>Im Gerät &amp;geändert</translation>
    </message>
    <message>
        <source>New &amp;second line...</source>
        <translation>Neue &amp;zweite Zeile...</translation>
    </message>
    <message>
        <source>C&amp;lose</source>
        <translation>&amp;Schließen</translation>
    </message>
    <message>
        <source>&amp;Parameters…</source>
        <translation>&amp;Parameter…</translation>
    </message>
    <message>
        <source>&amp;Export device description…</source>
        <translation>Gerätebeschreibung e&amp;xportieren…</translation>
    </message>
    <message>
        <source>Second identification line</source>
        <translation>Zweite Identifikationszeile</translation>
    </message>
    <message>
        <source>Text:</source>
        <translation>Text:</translation>
    </message>
</context>
<context>
    <name>CIdentificationArea</name>
    <message>
        <source>Device picture</source>
        <translation>Gerätebild</translation>
    </message>
    <message>
        <source>Manufacturer logo</source>
        <translation>Herstellerlogo</translation>
    </message>
</context>
<context>
    <name>CNavigationArea</name>
    <message>
        <source>Navigation</source>
        <translation>Navigation</translation>
    </message>
</context>
<context>
    <name>CUIController</name>
    <message>
        <source>The layout description did not load.</source>
        <translation>Die Layoutbeschreibung wurde nicht geladen.</translation>
    </message>
</context>
<context>
    <name>tavrik::CFileList</name>
    <message>
        <source>New Folder</source>
        <translation>Neuer Ordner</translation>
    </message>
    <message>
        <source>New Folder (%1)</source>
        <translation>Neuer Ordner (%1)</translation>
    </message>
</context>
<context>
    <name>tavrik::CFolderModel</name>
    <message>
        <source>Folder</source>
        <translation>Ordner</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Datei</translation>
    </message>
    <message>
        <source>%1 file</source>
        <translation>%1-Datei</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Größe</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Typ</translation>
    </message>
    <message>
        <source>Date Modified</source>
        <translation>Änderungsdatum</translation>
    </message>
</context>
</TS>
