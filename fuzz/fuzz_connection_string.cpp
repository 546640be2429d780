// Any data source, user and password: the built string reads back as exactly those three
// values, and still holds exactly the five attributes it was built with.
#include "FuzzSupport.h"
#include "connection/ConnectionString.h"

#include <fuzzer/FuzzedDataProvider.h>

namespace {

QString TakeText(FuzzedDataProvider& input)
{
    return QString::fromStdString(input.ConsumeRandomLengthString());
}

// Writing out whatever a text parses to and reading that again gives the same attributes.
void CheckParseIsStable(const QString& text)
{
    const auto attributes = ConnectionAttributes::Parse(text);
    QStringList written;
    for (const auto& a : attributes)
        written << a.name + u'=' + ConnectionAttributes::QuoteValue(a.value);
    const auto again = ConnectionAttributes::Parse(written.join(u';'));
    Require(again.size() == attributes.size(), "a written attribute list reads back as many attributes");
    for (qsizetype i = 0; i < again.size(); ++i)
        Require(again[i].name == attributes[i].name && again[i].value == attributes[i].value,
                "a written attribute reads back unchanged");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const QString tns = TakeText(input);
    const QString user = TakeText(input);
    const QString password = TakeText(input);

    const QString built = BuildConnectionString(tns, user, password);
    const ConnectionParameters back = ParseConnectionString(built);
    Require(back.dataSource == tns && back.user == user && back.password == password,
            "the three values read back unchanged");
    Require(back.provider == QLatin1String("OraOLEDB.Oracle.1"), "the provider stays");

    const auto attributes = ConnectionAttributes::Parse(built);
    const char* names[] = {"Provider", "Password", "Persist Security Info", "User ID", "Data Source"};
    Require(attributes.size() == 5, "no value adds an attribute");
    for (int i = 0; i < 5; ++i)
        Require(attributes[i].name == QLatin1String(names[i]), "no value renames an attribute");
    Require(attributes[2].value == QLatin1String("True"), "no value changes another attribute");

    CheckParseIsStable(Utf8Text(reinterpret_cast<const char*>(data), size));
    return 0;
}
