<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="uk">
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
</TS>
