<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>Browse</name>
    <message>
        <source>Загружено строк: %1…</source>
        <translation>Geladene Zeilen: %1…</translation>
    </message>
    <message>
        <source>Загружено строк: %1 из %2…</source>
        <translation>Geladene Zeilen: %1 von %2…</translation>
    </message>
    <message>
        <source>Загрузка остановлена, строк: %1</source>
        <translation>Laden angehalten, Zeilen: %1</translation>
    </message>
    <message>
        <source>Прочитано строк: %1</source>
        <translation>Gelesene Zeilen: %1</translation>
    </message>
    <message>
        <source>Строк: %1</source>
        <translation>Zeilen: %1</translation>
    </message>
    <message>
        <source>Строка ещё не прочитана</source>
        <translation>Zeile noch nicht gelesen</translation>
    </message>
    <message>
        <source> (другой клиент менял базу во время загрузки: строки могут повторяться или отсутствовать)</source>
        <translation> (ein anderer Client hat die Datenbank während des Ladens geändert: Zeilen können doppelt vorkommen oder fehlen)</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a table name</source>
        <translation>„%1“ ist kein Tabellenname</translation>
    </message>
    <message>
        <source>The table list is not open</source>
        <translation>Die Tabellenliste ist nicht geöffnet</translation>
    </message>
</context>
<context>
    <name>Dataset</name>
    <message>
        <source>No SQL statement to run</source>
        <translation>Keine SQL-Anweisung auszuführen</translation>
    </message>
    <message>
        <source>Row cannot be located for updating. Some values may have been changed since it was last read.</source>
        <translation>Die Zeile für die Aktualisierung kann nicht gefunden werden. Einige Werte wurden seit dem letzten Lesen möglicherweise geändert.</translation>
    </message>
    <message>
        <source>The change was not saved: the connection to the database was lost while it was being committed, and the database does not hold it</source>
        <translation>Die Änderung wurde nicht gespeichert: Die Verbindung zur Datenbank ging beim Festschreiben verloren, und die Datenbank enthält sie nicht</translation>
    </message>
    <message>
        <source>Whether the change to the row%1 was saved cannot be told: the connection to the database was lost while it was being committed. Check the row before saving it again</source>
        <translation>Ob die Änderung an der Zeile%1 gespeichert wurde, lässt sich nicht sagen: Die Verbindung zur Datenbank ging beim Festschreiben verloren. Prüfen Sie die Zeile, bevor Sie sie erneut speichern</translation>
    </message>
    <message>
        <source> with %1</source>
        <translation> mit %1</translation>
    </message>
    <message>
        <source> and </source>
        <translation> und </translation>
    </message>
    <message>
        <source>The row cannot be identified uniquely: %1 rows matched it, so nothing was changed</source>
        <translation>Die Zeile ist nicht eindeutig bestimmbar: %1 Zeilen passen darauf, daher wurde nichts geändert</translation>
    </message>
    <message>
        <source>%1: Cannot close the connection of an open dataset</source>
        <translation>%1: Die Verbindung einer geöffneten Datenmenge kann nicht geschlossen werden</translation>
    </message>
    <message>
        <source>%1: Cannot change the connection string of an open dataset</source>
        <translation>%1: Die Verbindungszeichenfolge einer geöffneten Datenmenge kann nicht geändert werden</translation>
    </message>
    <message>
        <source>%1: Field &apos;%2&apos; not found</source>
        <translation>%1: Feld „%2“ nicht gefunden</translation>
    </message>
    <message>
        <source>%1: Cannot perform this operation on an empty dataset</source>
        <translation>%1: Diese Operation ist bei einer leeren Datenmenge nicht möglich</translation>
    </message>
    <message>
        <source>%1: Cannot modify a read-only dataset</source>
        <translation>%1: Eine schreibgeschützte Datenmenge kann nicht geändert werden</translation>
    </message>
    <message>
        <source>%1: The row is not read yet: it is shown ahead of the load and can be changed once the load has read it</source>
        <translation>%1: Die Zeile ist noch nicht gelesen: Sie wird vor dem Laden gezeigt und kann geändert werden, sobald das Laden sie gelesen hat</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a valid integer value</source>
        <translation>„%1“ ist kein gültiger Ganzzahlwert</translation>
    </message>
    <message>
        <source>Field &apos;%1&apos; cannot be modified</source>
        <translation>Feld „%1“ kann nicht geändert werden</translation>
    </message>
</context>
<context>
    <name>DictionaryCheck</name>
    <message>
        <source>Байты %1–%2 перекрывают поле %3 (байты %4–%5)</source>
        <translation>Bytes %1–%2 überlappen Feld %3 (Bytes %4–%5)</translation>
    </message>
    <message>
        <source>Пропуск %1 байт между полем %2 и этим полем</source>
        <translation>Lücke von %1 Byte zwischen Feld %2 und diesem Feld</translation>
    </message>
    <message>
        <source>Размер не задан или не целое число</source>
        <translation>Größe fehlt oder ist keine ganze Zahl</translation>
    </message>
    <message>
        <source>Отрицательный размер %1</source>
        <translation>Negative Größe %1</translation>
    </message>
    <message>
        <source>Смещение не задано или не целое число</source>
        <translation>Versatz fehlt oder ist keine ganze Zahl</translation>
    </message>
    <message>
        <source>Отрицательное смещение %1</source>
        <translation>Negativer Versatz %1</translation>
    </message>
    <message>
        <source>Поле с тем же именем уже описано</source>
        <translation>Ein Feld mit demselben Namen ist bereits beschrieben</translation>
    </message>
    <message>
        <source>Ключ %1: поле сегмента не описано в этой таблице</source>
        <translation>Schlüssel %1: das Feld des Segments ist in dieser Tabelle nicht beschrieben</translation>
    </message>
    <message>
        <source>Ключ %1: второй сегмент по тому же полю</source>
        <translation>Schlüssel %1: zweites Segment auf demselben Feld</translation>
    </message>
    <message>
        <source>Таблицы %1 нет в базе данных</source>
        <translation>Die Datenbank hat keine Tabelle %1</translation>
    </message>
    <message>
        <source>Не удалось прочитать каталог базы данных: %1</source>
        <translation>Der Katalog der Datenbank konnte nicht gelesen werden: %1</translation>
    </message>
    <message>
        <source>В таблице %1 нет такого столбца</source>
        <translation>Tabelle %1 hat keine solche Spalte</translation>
    </message>
    <message>
        <source>Столбец %1 не описан в словаре</source>
        <translation>Spalte %1 ist im Wörterbuch nicht beschrieben</translation>
    </message>
    <message>
        <source>«%1» не годится как имя таблицы</source>
        <translation>„%1“ ist kein Tabellenname</translation>
    </message>
    <message>
        <source>соединение с базой данных прервано</source>
        <translation>die Verbindung zur Datenbank ist abgebrochen</translation>
    </message>
    <message>
        <source>Нарушений описания: %1</source>
        <translation>Fehler in der Beschreibung: %1</translation>
    </message>
    <message>
        <source>Таблица</source>
        <translation>Tabelle</translation>
    </message>
    <message>
        <source>Поле</source>
        <translation>Feld</translation>
    </message>
    <message>
        <source>Нарушение</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Проверка словаря</source>
        <translation>Wörterbuch prüfen</translation>
    </message>
    <message>
        <source>Прочитано строк словаря: %1</source>
        <translation>Gelesene Zeilen des Wörterbuchs: %1</translation>
    </message>
    <message>
        <source>Проверено таблиц: %1 из %2, нарушений: %3</source>
        <translation>Geprüfte Tabellen: %1 von %2, Fehler: %3</translation>
    </message>
    <message>
        <source>(Esc прерывает)</source>
        <translation>(Esc bricht ab)</translation>
    </message>
    <message>
        <source>Проверка остановлена</source>
        <translation>Prüfung abgebrochen</translation>
    </message>
</context>
<context>
    <name>Sql</name>
    <message>
        <source>Invalid PostgreSQL address: it must not hold a user or password; type the user and password into the dialog</source>
        <translation>Ungültige PostgreSQL-Adresse: Sie darf weder Benutzer noch Passwort enthalten; geben Sie Benutzer und Passwort im Dialog ein</translation>
    </message>
    <message>
        <source>Invalid data source name: an ODBC data source name cannot contain &quot;%1&quot;</source>
        <translation>Ungültiger Datenquellenname: Ein ODBC-Datenquellenname darf „%1“ nicht enthalten</translation>
    </message>
    <message>
        <source>Invalid data source name: file data sources are not supported</source>
        <translation>Ungültiger Datenquellenname: Dateidatenquellen werden nicht unterstützt</translation>
    </message>
    <message>
        <source>Gave up after waiting %1 s for data that another session holds locked: %2</source>
        <translation>Nach %1 s Warten auf Daten, die eine andere Sitzung gesperrt hält, aufgegeben: %2</translation>
    </message>
    <message>
        <source>The connection to the database was lost</source>
        <translation>Die Verbindung zur Datenbank ist verloren gegangen</translation>
    </message>
    <message>
        <source>The database reported an error but gave no message</source>
        <translation>Die Datenbank hat einen Fehler gemeldet, aber keine Meldung geliefert</translation>
    </message>
    <message>
        <source>Invalid user name: an ODBC user name cannot contain &quot;%1&quot;</source>
        <translation>Ungültiger Benutzername: Ein ODBC-Benutzername darf „%1“ nicht enthalten</translation>
    </message>
    <message>
        <source>Database file not found: %1</source>
        <translation>Datenbankdatei nicht gefunden: %1</translation>
    </message>
    <message>
        <source>Invalid PostgreSQL address: unknown sslmode &quot;%1&quot;</source>
        <translation>Ungültige PostgreSQL-Adresse: unbekannter sslmode „%1“</translation>
    </message>
    <message>
        <source>Invalid PostgreSQL address: expected postgresql://host[:port]/database</source>
        <translation>Ungültige PostgreSQL-Adresse: erwartet wird postgresql://host[:port]/database</translation>
    </message>
    <message>
        <source>The database did not answer within %1 s of connecting: %2</source>
        <translation>Die Datenbank hat innerhalb von %1 s nach dem Verbindungsaufbau nicht geantwortet: %2</translation>
    </message>
    <message>
        <source>The %1 database driver is not installed</source>
        <translation>Der Datenbanktreiber %1 ist nicht installiert</translation>
    </message>
    <message>
        <source>The %1 database driver is not supported</source>
        <translation>Der Datenbanktreiber %1 wird nicht unterstützt</translation>
    </message>
    <message>
        <source>Row %1, column %2: the ODBC driver gave a value longer than its buffer and cannot give it again whole</source>
        <translation>Zeile %1, Spalte %2: Der ODBC-Treiber lieferte einen Wert, der länger als sein Puffer ist, und kann ihn nicht erneut vollständig liefern</translation>
    </message>
    <message>
        <source>The ODBC driver reported an error without a message</source>
        <translation>Der ODBC-Treiber hat einen Fehler ohne Meldung gemeldet</translation>
    </message>
    <message>
        <source>The server sent a row of another shape than its columns</source>
        <translation>Der Server hat eine Zeile gesendet, die nicht zu seinen Spalten passt</translation>
    </message>
    <message>
        <source>decode needs an expression, a search value and a result</source>
        <translation>decode braucht einen Ausdruck, einen Suchwert und ein Ergebnis</translation>
    </message>
    <message>
        <source>No SQL statement to run</source>
        <translation>Keine SQL-Anweisung auszuführen</translation>
    </message>
    <message>
        <source>The ODBC driver manager cannot make a connection</source>
        <translation>Der ODBC-Treibermanager kann keine Verbindung herstellen</translation>
    </message>
    <message>
        <source>The result&apos;s columns changed while the load began</source>
        <translation>Die Spalten des Ergebnisses haben sich geändert, während das Laden begann</translation>
    </message>
    <message>
        <source>The rows that do not fit in memory cannot be written to the temporary file: %1</source>
        <translation>Die Zeilen, die nicht in den Speicher passen, können nicht in die temporäre Datei geschrieben werden: %1</translation>
    </message>
</context>
<context>
    <name>TFindDialog</name>
    <message>
        <source>Find</source>
        <translation>Suchen</translation>
    </message>
    <message>
        <source>Fi&amp;nd what:</source>
        <translation>Suchen &amp;nach:</translation>
    </message>
    <message>
        <source>&amp;Find Next</source>
        <translation>&amp;Weitersuchen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Match &amp;case</source>
        <translation>&amp;Groß-/Kleinschreibung beachten</translation>
    </message>
    <message>
        <source>Match &amp;whole word only</source>
        <translation>Nur ganzes Wo&amp;rt suchen</translation>
    </message>
    <message>
        <source>Direction</source>
        <translation>Richtung</translation>
    </message>
    <message>
        <source>&amp;Up</source>
        <translation>&amp;Aufwärts</translation>
    </message>
    <message>
        <source>&amp;Down</source>
        <translation>A&amp;bwärts</translation>
    </message>
</context>
</TS>
