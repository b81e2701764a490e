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
    <name>CParametersEditModel</name>
    <message>
        <source>This device&apos;s DTM offers no parameters to set: it has no parameter interface. Close this window; the device keeps the values it has.</source>
        <translation>Das DTM dieses Geräts bietet keine Parameter zum Einstellen an: Es hat keine Parameterschnittstelle. Schließen Sie dieses Fenster; das Gerät behält seine Werte.</translation>
    </message>
    <message>
        <source>The DTM could not hand out the layout of its parameters (%1), so none can be shown or set.</source>
        <translation>Das DTM konnte das Layout seiner Parameter nicht herausgeben (%1), daher kann keiner angezeigt oder eingestellt werden.</translation>
    </message>
    <message>
        <source>The DTM&apos;s parameters cannot be reached (%1), so none can be shown or set.</source>
        <translation>Die Parameter des DTM sind nicht erreichbar (%1), daher kann keiner angezeigt oder eingestellt werden.</translation>
    </message>
    <message>
        <source>The DTM failed while it was asked for its parameters, so none can be shown or set.</source>
        <translation>Das DTM ist bei der Frage nach seinen Parametern gescheitert, daher kann keiner angezeigt oder eingestellt werden.</translation>
    </message>
    <message>
        <source>The DTM&apos;s device has no parameters to show.</source>
        <translation>Das Gerät des DTM hat keine Parameter zum Anzeigen.</translation>
    </message>
    <message>
        <source>the DTM is no longer connected</source>
        <translation>das DTM ist nicht mehr verbunden</translation>
    </message>
    <message>
        <source>the DTM failed while it took the value</source>
        <translation>das DTM ist beim Übernehmen des Werts gescheitert</translation>
    </message>
    <message>
        <source>the DTM keeps no such value, so it cannot be set here</source>
        <translation>das DTM führt keinen solchen Wert, daher kann er hier nicht eingestellt werden</translation>
    </message>
    <message>
        <source>the DTM could not take the value (%1)</source>
        <translation>das DTM konnte den Wert nicht übernehmen (%1)</translation>
    </message>
    <message>
        <source>the DTM refused the value</source>
        <translation>das DTM hat den Wert abgelehnt</translation>
    </message>
    <message>
        <source>values cannot be changed here: this user may only look at them</source>
        <translation>Werte können hier nicht geändert werden: Dieser Benutzer darf sie nur ansehen</translation>
    </message>
    <message>
        <source>%1 is set to %2</source>
        <translation>%1 ist auf %2 gesetzt</translation>
    </message>
    <message>
        <source>Not set: %1</source>
        <translation>Nicht gesetzt: %1</translation>
    </message>
    <message>
        <source>%1 is not set: %2</source>
        <translation>%1 ist nicht gesetzt: %2</translation>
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
    <name>ParameterControls</name>
    <message>
        <source>An empty value</source>
        <translation>Ein leerer Wert</translation>
    </message>
    <message>
        <source>%1 is not a value of this field</source>
        <translation>%1 ist kein Wert dieses Feldes</translation>
    </message>
    <message>
        <source>binary whole numbers</source>
        <translation>binäre ganze Zahlen</translation>
    </message>
    <message>
        <source>whole numbers</source>
        <translation>ganze Zahlen</translation>
    </message>
    <message>
        <source>numbers</source>
        <translation>Zahlen</translation>
    </message>
    <message>
        <source>hexadecimal numbers</source>
        <translation>Hexadezimalzahlen</translation>
    </message>
    <message>
        <source>binary numbers</source>
        <translation>Binärzahlen</translation>
    </message>
    <message>
        <source>%1 is not taken: this field takes %2 from %3 to %4</source>
        <translation>%1 wird nicht übernommen: Dieses Feld nimmt %2 von %3 bis %4</translation>
    </message>
    <message>
        <source> in steps of %1</source>
        <translation> in Schritten von %1</translation>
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
