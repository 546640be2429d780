<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="uk">
<context>
    <name>Browse</name>
    <message>
        <source>Загружено строк: %1…</source>
        <translation>Завантажено рядків: %1…</translation>
    </message>
    <message>
        <source>Загружено строк: %1 из %2…</source>
        <translation>Завантажено рядків: %1 з %2…</translation>
    </message>
    <message>
        <source>Загрузка остановлена, строк: %1</source>
        <translation>Завантаження зупинено, рядків: %1</translation>
    </message>
    <message>
        <source>Прочитано строк: %1</source>
        <translation>Прочитано рядків: %1</translation>
    </message>
    <message>
        <source>Строк: %1</source>
        <translation>Рядків: %1</translation>
    </message>
    <message>
        <source>Строка ещё не прочитана</source>
        <translation>Рядок ще не прочитано</translation>
    </message>
    <message>
        <source> (другой клиент менял базу во время загрузки: строки могут повторяться или отсутствовать)</source>
        <translation> (інший клієнт змінював базу під час завантаження: рядки можуть повторюватися або бути відсутніми)</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a table name</source>
        <translation>«%1» — не ім’я таблиці</translation>
    </message>
    <message>
        <source>The table list is not open</source>
        <translation>Список таблиць не відкрито</translation>
    </message>
</context>
<context>
    <name>Dataset</name>
    <message>
        <source>No SQL statement to run</source>
        <translation>Немає SQL-оператора для виконання</translation>
    </message>
    <message>
        <source>Row cannot be located for updating. Some values may have been changed since it was last read.</source>
        <translation>Не вдається знайти рядок для оновлення. Можливо, деякі значення змінилися після останнього читання.</translation>
    </message>
    <message>
        <source>The change was not saved: the connection to the database was lost while it was being committed, and the database does not hold it</source>
        <translation>Зміну не збережено: з’єднання з базою даних було втрачено під час фіксації, і база даних її не містить</translation>
    </message>
    <message>
        <source>Whether the change to the row%1 was saved cannot be told: the connection to the database was lost while it was being committed. Check the row before saving it again</source>
        <translation>Неможливо визначити, чи збережено зміну рядка%1: з’єднання з базою даних було втрачено під час фіксації. Перевірте рядок, перш ніж зберігати його знову</translation>
    </message>
    <message>
        <source> with %1</source>
        <translation> з %1</translation>
    </message>
    <message>
        <source> and </source>
        <translation> і </translation>
    </message>
    <message>
        <source>The row cannot be identified uniquely: %1 rows matched it, so nothing was changed</source>
        <translation>Рядок не можна визначити однозначно: під умову підійшло рядків: %1, тому нічого не змінено</translation>
    </message>
    <message>
        <source>%1: Cannot close the connection of an open dataset</source>
        <translation>%1: Не можна закрити з’єднання відкритого набору даних</translation>
    </message>
    <message>
        <source>%1: Cannot change the connection string of an open dataset</source>
        <translation>%1: Не можна змінити рядок з’єднання відкритого набору даних</translation>
    </message>
    <message>
        <source>%1: Field &apos;%2&apos; not found</source>
        <translation>%1: Поле «%2» не знайдено</translation>
    </message>
    <message>
        <source>%1: Cannot perform this operation on an empty dataset</source>
        <translation>%1: Ця операція неможлива для порожнього набору даних</translation>
    </message>
    <message>
        <source>%1: Cannot modify a read-only dataset</source>
        <translation>%1: Не можна змінити набір даних лише для читання</translation>
    </message>
    <message>
        <source>%1: The row is not read yet: it is shown ahead of the load and can be changed once the load has read it</source>
        <translation>%1: Рядок ще не прочитано: його показано раніше за завантаження, і його можна змінити, коли завантаження його прочитає</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a valid integer value</source>
        <translation>«%1» не є допустимим цілим числом</translation>
    </message>
    <message>
        <source>Field &apos;%1&apos; cannot be modified</source>
        <translation>Поле «%1» не можна змінити</translation>
    </message>
</context>
<context>
    <name>DictionaryCheck</name>
    <message>
        <source>Байты %1–%2 перекрывают поле %3 (байты %4–%5)</source>
        <translation>Байти %1–%2 перекривають поле %3 (байти %4–%5)</translation>
    </message>
    <message>
        <source>Пропуск %1 байт между полем %2 и этим полем</source>
        <translation>Пропуск %1 байт між полем %2 і цим полем</translation>
    </message>
    <message>
        <source>Размер не задан или не целое число</source>
        <translation>Розмір не задано або не ціле число</translation>
    </message>
    <message>
        <source>Отрицательный размер %1</source>
        <translation>Від’ємний розмір %1</translation>
    </message>
    <message>
        <source>Смещение не задано или не целое число</source>
        <translation>Зміщення не задано або не ціле число</translation>
    </message>
    <message>
        <source>Отрицательное смещение %1</source>
        <translation>Від’ємне зміщення %1</translation>
    </message>
    <message>
        <source>Поле с тем же именем уже описано</source>
        <translation>Поле з таким самим ім’ям уже описано</translation>
    </message>
    <message>
        <source>Ключ %1: поле сегмента не описано в этой таблице</source>
        <translation>Ключ %1: поле сегмента не описано в цій таблиці</translation>
    </message>
    <message>
        <source>Ключ %1: второй сегмент по тому же полю</source>
        <translation>Ключ %1: другий сегмент за тим самим полем</translation>
    </message>
    <message>
        <source>Таблицы %1 нет в базе данных</source>
        <translation>Таблиці %1 немає в базі даних</translation>
    </message>
    <message>
        <source>Не удалось прочитать каталог базы данных: %1</source>
        <translation>Не вдалося прочитати каталог бази даних: %1</translation>
    </message>
    <message>
        <source>В таблице %1 нет такого столбца</source>
        <translation>У таблиці %1 немає такого стовпця</translation>
    </message>
    <message>
        <source>Столбец %1 не описан в словаре</source>
        <translation>Стовпець %1 не описано в словнику</translation>
    </message>
    <message>
        <source>«%1» не годится как имя таблицы</source>
        <translation>«%1» не годиться як ім’я таблиці</translation>
    </message>
    <message>
        <source>соединение с базой данных прервано</source>
        <translation>з’єднання з базою даних перервано</translation>
    </message>
    <message>
        <source>Нарушений описания: %1</source>
        <translation>Порушень опису: %1</translation>
    </message>
    <message>
        <source>Таблица</source>
        <translation>Таблиця</translation>
    </message>
    <message>
        <source>Поле</source>
        <translation>Поле</translation>
    </message>
    <message>
        <source>Нарушение</source>
        <translation>Порушення</translation>
    </message>
    <message>
        <source>Проверка словаря</source>
        <translation>Перевірка словника</translation>
    </message>
    <message>
        <source>Прочитано строк словаря: %1</source>
        <translation>Прочитано рядків словника: %1</translation>
    </message>
    <message>
        <source>Проверено таблиц: %1 из %2, нарушений: %3</source>
        <translation>Перевірено таблиць: %1 з %2, порушень: %3</translation>
    </message>
    <message>
        <source>(Esc прерывает)</source>
        <translation>(Esc перериває)</translation>
    </message>
    <message>
        <source>Проверка остановлена</source>
        <translation>Перевірку зупинено</translation>
    </message>
</context>
<context>
    <name>Sql</name>
    <message>
        <source>Invalid PostgreSQL address: it must not hold a user or password; type the user and password into the dialog</source>
        <translation>Неприпустима адреса PostgreSQL: у ній не має бути користувача й пароля; введіть користувача й пароль у діалозі</translation>
    </message>
    <message>
        <source>Invalid data source name: an ODBC data source name cannot contain &quot;%1&quot;</source>
        <translation>Неприпустиме ім’я джерела даних: ім’я джерела даних ODBC не може містити «%1»</translation>
    </message>
    <message>
        <source>Invalid data source name: file data sources are not supported</source>
        <translation>Неприпустиме ім’я джерела даних: файлові джерела даних не підтримуються</translation>
    </message>
    <message>
        <source>Gave up after waiting %1 s for data that another session holds locked: %2</source>
        <translation>Очікування даних, заблокованих іншим сеансом, припинено через %1 с: %2</translation>
    </message>
    <message>
        <source>The connection to the database was lost</source>
        <translation>З’єднання з базою даних втрачено</translation>
    </message>
    <message>
        <source>The database reported an error but gave no message</source>
        <translation>База даних повідомила про помилку, але без тексту</translation>
    </message>
    <message>
        <source>Invalid user name: an ODBC user name cannot contain &quot;%1&quot;</source>
        <translation>Неприпустиме ім’я користувача: ім’я користувача ODBC не може містити «%1»</translation>
    </message>
    <message>
        <source>Database file not found: %1</source>
        <translation>Файл бази даних не знайдено: %1</translation>
    </message>
    <message>
        <source>Invalid PostgreSQL address: unknown sslmode &quot;%1&quot;</source>
        <translation>Неприпустима адреса PostgreSQL: невідомий sslmode «%1»</translation>
    </message>
    <message>
        <source>Invalid PostgreSQL address: expected postgresql://host[:port]/database</source>
        <translation>Неприпустима адреса PostgreSQL: очікується postgresql://host[:port]/database</translation>
    </message>
    <message>
        <source>The database did not answer within %1 s of connecting: %2</source>
        <translation>База даних не відповіла протягом %1 с після підключення: %2</translation>
    </message>
    <message>
        <source>The %1 database driver is not installed</source>
        <translation>Драйвер бази даних %1 не встановлено</translation>
    </message>
    <message>
        <source>The %1 database driver is not supported</source>
        <translation>Драйвер бази даних %1 не підтримується</translation>
    </message>
    <message>
        <source>Row %1, column %2: the ODBC driver gave a value longer than its buffer and cannot give it again whole</source>
        <translation>Рядок %1, стовпець %2: драйвер ODBC видав значення, довше за буфер, і не може видати його повторно цілим</translation>
    </message>
    <message>
        <source>The ODBC driver reported an error without a message</source>
        <translation>Драйвер ODBC повідомив про помилку без тексту</translation>
    </message>
    <message>
        <source>The server sent a row of another shape than its columns</source>
        <translation>Сервер надіслав рядок, що не відповідає за формою його стовпцям</translation>
    </message>
    <message>
        <source>decode needs an expression, a search value and a result</source>
        <translation>decode потребує вираз, шукане значення і результат</translation>
    </message>
    <message>
        <source>No SQL statement to run</source>
        <translation>Немає SQL-оператора для виконання</translation>
    </message>
    <message>
        <source>The ODBC driver manager cannot make a connection</source>
        <translation>Диспетчер драйверів ODBC не може встановити з’єднання</translation>
    </message>
    <message>
        <source>The result&apos;s columns changed while the load began</source>
        <translation>Стовпці результату змінилися, поки починалося завантаження</translation>
    </message>
    <message>
        <source>The rows that do not fit in memory cannot be written to the temporary file: %1</source>
        <translation>Рядки, які не вміщуються в пам’яті, не можна записати до тимчасового файлу: %1</translation>
    </message>
</context>
<context>
    <name>TFindDialog</name>
    <message>
        <source>Find</source>
        <translation>Знайти</translation>
    </message>
    <message>
        <source>Fi&amp;nd what:</source>
        <translation>&amp;Що шукати:</translation>
    </message>
    <message>
        <source>&amp;Find Next</source>
        <translation>&amp;Знайти далі</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Скасувати</translation>
    </message>
    <message>
        <source>Match &amp;case</source>
        <translation>З &amp;урахуванням регістру</translation>
    </message>
    <message>
        <source>Match &amp;whole word only</source>
        <translation>Лише &amp;ціле слово</translation>
    </message>
    <message>
        <source>Direction</source>
        <translation>Напрямок</translation>
    </message>
    <message>
        <source>&amp;Up</source>
        <translation>&amp;Вгору</translation>
    </message>
    <message>
        <source>&amp;Down</source>
        <translation>В&amp;низ</translation>
    </message>
</context>
</TS>
