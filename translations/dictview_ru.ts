<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru">
<context>
    <name>Browse</name>
    <message>
        <source>Загружено строк: %1…</source>
        <translation>Загружено строк: %1…</translation>
    </message>
    <message>
        <source>Загружено строк: %1 из %2…</source>
        <translation>Загружено строк: %1 из %2…</translation>
    </message>
    <message>
        <source>Загрузка остановлена, строк: %1</source>
        <translation>Загрузка остановлена, строк: %1</translation>
    </message>
    <message>
        <source>Прочитано строк: %1</source>
        <translation>Прочитано строк: %1</translation>
    </message>
    <message>
        <source>Строк: %1</source>
        <translation>Строк: %1</translation>
    </message>
    <message>
        <source>Строка ещё не прочитана</source>
        <translation>Строка ещё не прочитана</translation>
    </message>
    <message>
        <source> (другой клиент менял базу во время загрузки: строки могут повторяться или отсутствовать)</source>
        <translation> (другой клиент менял базу во время загрузки: строки могут повторяться или отсутствовать)</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a table name</source>
        <translation>«%1» — не имя таблицы</translation>
    </message>
    <message>
        <source>The table list is not open</source>
        <translation>Список таблиц не открыт</translation>
    </message>
</context>
<context>
    <name>Dataset</name>
    <message>
        <source>No SQL statement to run</source>
        <translation>Нет SQL-оператора для выполнения</translation>
    </message>
    <message>
        <source>Row cannot be located for updating. Some values may have been changed since it was last read.</source>
        <translation>Не удаётся найти строку для обновления. Возможно, некоторые значения изменились с момента последнего чтения.</translation>
    </message>
    <message>
        <source>The change was not saved: the connection to the database was lost while it was being committed, and the database does not hold it</source>
        <translation>Изменение не сохранено: соединение с базой данных было потеряно во время фиксации, и база данных его не содержит</translation>
    </message>
    <message>
        <source>Whether the change to the row%1 was saved cannot be told: the connection to the database was lost while it was being committed. Check the row before saving it again</source>
        <translation>Невозможно сказать, сохранено ли изменение строки%1: соединение с базой данных было потеряно во время фиксации. Проверьте строку, прежде чем сохранять её снова</translation>
    </message>
    <message>
        <source> with %1</source>
        <translation> с %1</translation>
    </message>
    <message>
        <source> and </source>
        <translation> и </translation>
    </message>
    <message>
        <source>The row cannot be identified uniquely: %1 rows matched it, so nothing was changed</source>
        <translation>Строку нельзя определить однозначно: под условие подошло строк: %1, поэтому ничего не изменено</translation>
    </message>
    <message>
        <source>%1: Cannot close the connection of an open dataset</source>
        <translation>%1: Нельзя закрыть соединение открытого набора данных</translation>
    </message>
    <message>
        <source>%1: Cannot change the connection string of an open dataset</source>
        <translation>%1: Нельзя изменить строку соединения открытого набора данных</translation>
    </message>
    <message>
        <source>%1: Field &apos;%2&apos; not found</source>
        <translation>%1: Поле «%2» не найдено</translation>
    </message>
    <message>
        <source>%1: Cannot perform this operation on an empty dataset</source>
        <translation>%1: Эта операция невозможна для пустого набора данных</translation>
    </message>
    <message>
        <source>%1: Cannot modify a read-only dataset</source>
        <translation>%1: Нельзя изменить набор данных только для чтения</translation>
    </message>
    <message>
        <source>%1: The row is not read yet: it is shown ahead of the load and can be changed once the load has read it</source>
        <translation>%1: Строка ещё не прочитана: она показана раньше загрузки и может быть изменена, когда загрузка её прочтёт</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a valid integer value</source>
        <translation>«%1» не является допустимым целым числом</translation>
    </message>
    <message>
        <source>Field &apos;%1&apos; cannot be modified</source>
        <translation>Поле «%1» нельзя изменить</translation>
    </message>
</context>
<context>
    <name>DictionaryCheck</name>
    <message>
        <source>«%1» не годится как имя таблицы</source>
        <translation>«%1» не годится как имя таблицы</translation>
    </message>
    <message>
        <source>соединение с базой данных прервано</source>
        <translation>соединение с базой данных прервано</translation>
    </message>
    <message>
        <source>Таблица</source>
        <translation>Таблица</translation>
    </message>
    <message>
        <source>Поле</source>
        <translation>Поле</translation>
    </message>
    <message>
        <source>Нарушение</source>
        <translation>Нарушение</translation>
    </message>
    <message>
        <source>Проверка словаря</source>
        <translation>Проверка словаря</translation>
    </message>
    <message>
        <source>Прочитано строк словаря: %1</source>
        <translation>Прочитано строк словаря: %1</translation>
    </message>
    <message>
        <source>Проверено таблиц: %1 из %2, нарушений: %3</source>
        <translation>Проверено таблиц: %1 из %2, нарушений: %3</translation>
    </message>
    <message>
        <source>(Esc прерывает)</source>
        <translation>(Esc прерывает)</translation>
    </message>
    <message>
        <source>Проверка остановлена</source>
        <translation>Проверка остановлена</translation>
    </message>
    <message>
        <source>Байты %1–%2 перекрывают поле %3 (байты %4–%5)</source>
        <translation>Байты %1–%2 перекрывают поле %3 (байты %4–%5)</translation>
    </message>
    <message>
        <source>Пропуск %1 байт между полем %2 и этим полем</source>
        <translation>Пропуск %1 байт между полем %2 и этим полем</translation>
    </message>
    <message>
        <source>Размер не задан или не целое число</source>
        <translation>Размер не задан или не целое число</translation>
    </message>
    <message>
        <source>Отрицательный размер %1</source>
        <translation>Отрицательный размер %1</translation>
    </message>
    <message>
        <source>Смещение не задано или не целое число</source>
        <translation>Смещение не задано или не целое число</translation>
    </message>
    <message>
        <source>Отрицательное смещение %1</source>
        <translation>Отрицательное смещение %1</translation>
    </message>
    <message>
        <source>Поле с тем же именем уже описано</source>
        <translation>Поле с тем же именем уже описано</translation>
    </message>
    <message>
        <source>Ключ %1: поле сегмента не описано в этой таблице</source>
        <translation>Ключ %1: поле сегмента не описано в этой таблице</translation>
    </message>
    <message>
        <source>Ключ %1: второй сегмент по тому же полю</source>
        <translation>Ключ %1: второй сегмент по тому же полю</translation>
    </message>
    <message>
        <source>Таблицы %1 нет в базе данных</source>
        <translation>Таблицы %1 нет в базе данных</translation>
    </message>
    <message>
        <source>Не удалось прочитать каталог базы данных: %1</source>
        <translation>Не удалось прочитать каталог базы данных: %1</translation>
    </message>
    <message>
        <source>В таблице %1 нет такого столбца</source>
        <translation>В таблице %1 нет такого столбца</translation>
    </message>
    <message>
        <source>Столбец %1 не описан в словаре</source>
        <translation>Столбец %1 не описан в словаре</translation>
    </message>
    <message>
        <source>Нарушений описания: %1</source>
        <translation>Нарушений описания: %1</translation>
    </message>
</context>
<context>
    <name>Sql</name>
    <message>
        <source>Invalid PostgreSQL address: it must not hold a user or password; type the user and password into the dialog</source>
        <translation>Недопустимый адрес PostgreSQL: в нём не должно быть пользователя и пароля; введите пользователя и пароль в диалоге</translation>
    </message>
    <message>
        <source>Invalid data source name: an ODBC data source name cannot contain &quot;%1&quot;</source>
        <translation>Недопустимое имя источника данных: имя источника данных ODBC не может содержать «%1»</translation>
    </message>
    <message>
        <source>Invalid data source name: file data sources are not supported</source>
        <translation>Недопустимое имя источника данных: файловые источники данных не поддерживаются</translation>
    </message>
    <message>
        <source>Gave up after waiting %1 s for data that another session holds locked: %2</source>
        <translation>Ожидание данных, заблокированных другим сеансом, прекращено через %1 с: %2</translation>
    </message>
    <message>
        <source>The connection to the database was lost</source>
        <translation>Соединение с базой данных потеряно</translation>
    </message>
    <message>
        <source>The database reported an error but gave no message</source>
        <translation>База данных сообщила об ошибке, но без текста</translation>
    </message>
    <message>
        <source>Invalid user name: an ODBC user name cannot contain &quot;%1&quot;</source>
        <translation>Недопустимое имя пользователя: имя пользователя ODBC не может содержать «%1»</translation>
    </message>
    <message>
        <source>Database file not found: %1</source>
        <translation>Файл базы данных не найден: %1</translation>
    </message>
    <message>
        <source>Invalid PostgreSQL address: unknown sslmode &quot;%1&quot;</source>
        <translation>Недопустимый адрес PostgreSQL: неизвестный sslmode «%1»</translation>
    </message>
    <message>
        <source>Invalid PostgreSQL address: expected postgresql://host[:port]/database</source>
        <translation>Недопустимый адрес PostgreSQL: ожидается postgresql://host[:port]/database</translation>
    </message>
    <message>
        <source>The database did not answer within %1 s of connecting: %2</source>
        <translation>База данных не ответила в течение %1 с после подключения: %2</translation>
    </message>
    <message>
        <source>The %1 database driver is not installed</source>
        <translation>Драйвер базы данных %1 не установлен</translation>
    </message>
    <message>
        <source>The %1 database driver is not supported</source>
        <translation>Драйвер базы данных %1 не поддерживается</translation>
    </message>
    <message>
        <source>Row %1, column %2: the ODBC driver gave a value longer than its buffer and cannot give it again whole</source>
        <translation>Строка %1, столбец %2: драйвер ODBC выдал значение длиннее буфера и не может выдать его повторно целиком</translation>
    </message>
    <message>
        <source>The ODBC driver reported an error without a message</source>
        <translation>Драйвер ODBC сообщил об ошибке без текста</translation>
    </message>
    <message>
        <source>The server sent a row of another shape than its columns</source>
        <translation>Сервер прислал строку, не совпадающую по форме с его столбцами</translation>
    </message>
    <message>
        <source>decode needs an expression, a search value and a result</source>
        <translation>decode требует выражение, искомое значение и результат</translation>
    </message>
    <message>
        <source>No SQL statement to run</source>
        <translation>Нет SQL-оператора для выполнения</translation>
    </message>
    <message>
        <source>The ODBC driver manager cannot make a connection</source>
        <translation>Диспетчер драйверов ODBC не может установить соединение</translation>
    </message>
    <message>
        <source>The result&apos;s columns changed while the load began</source>
        <translation>Столбцы результата изменились, пока начиналась загрузка</translation>
    </message>
    <message>
        <source>The rows that do not fit in memory cannot be written to the temporary file: %1</source>
        <translation>Строки, которые не помещаются в памяти, нельзя записать во временный файл: %1</translation>
    </message>
</context>
<context>
    <name>TFindDialog</name>
    <message>
        <source>Find</source>
        <translation>Найти</translation>
    </message>
    <message>
        <source>Fi&amp;nd what:</source>
        <translation>&amp;Что искать:</translation>
    </message>
    <message>
        <source>&amp;Find Next</source>
        <translation>&amp;Найти далее</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>Match &amp;case</source>
        <translation>С &amp;учётом регистра</translation>
    </message>
    <message>
        <source>Match &amp;whole word only</source>
        <translation>&amp;Только слово целиком</translation>
    </message>
    <message>
        <source>Direction</source>
        <translation>Направление</translation>
    </message>
    <message>
        <source>&amp;Up</source>
        <translation>&amp;Вверх</translation>
    </message>
    <message>
        <source>&amp;Down</source>
        <translation>Вни&amp;з</translation>
    </message>
</context>
</TS>
