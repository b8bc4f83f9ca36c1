/*
 * Reads the schema file in two stages. parseTree first builds a small element tree, refusing DTD
 * entity declarations and unresolved entity references. Section readers then turn the root's
 * children into typed sections in document order. An element the readers can't use is kept as an
 * entry with its problem set instead of being dropped, so the upgrade can apply everything before
 * it. tableCreationScript walks the parsed result back into plain DDL text for chosen tables.
 */
#include "core/schema/SchemaFile.h"

#include <QFile>
#include <QXmlStreamReader>

namespace core {

namespace {

using platform::os::Result;

// A plain element tree: the schema file is small, and its sections are easier to read from a tree
// than from the token stream.
struct Node
{
    QString name;
    QList<QPair<QString, QString>> attributes;   // in document order
    // Accumulates every character event inside the element, including whitespace between child
    // elements.
    QString text;                                 // the element's own character data
    QList<Node> children;

    // The first matching key wins. A missing attribute yields an empty string, the same as a
    // present but empty one.
    QString attribute(const QString& key) const
    {
        for (const auto& attribute : attributes)
            if (attribute.first == key)
                return attribute.second;
        return {};
    }
    bool hasAttribute(const QString& key) const
    {
        for (const auto& attribute : attributes)
            if (attribute.first == key)
                return true;
        return false;
    }
    // The schema file's entries name themselves by their first attribute.
    bool namedByFirstAttribute() const
    {
        // Only the first attribute counts. An element whose name attribute comes second is treated
        // as not named.
        return !attributes.isEmpty() && attributes.first().first == QLatin1String("name");
    }
    QString firstAttributeValue() const { return attributes.isEmpty() ? QString() : attributes.first().second; }
    // The text of the first child element, not the element's own text. For a campo element this is
    // its statement child.
    QString firstChildText() const { return children.isEmpty() ? QString() : children.first().text; }
};

Result<Node> parseTree(const QByteArray& xml)
{
    QXmlStreamReader reader(xml);
    // A stack of the open elements: each StartElement pushes, and each EndElement pops and
    // attaches the element to its parent.
    QList<Node> open;
    Node root;
    bool haveRoot = false;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            Node node;
            node.name = reader.name().toString();
            for (const QXmlStreamAttribute& attribute : reader.attributes())
                node.attributes.append({attribute.qualifiedName().toString(), attribute.value().toString()});
            open.append(std::move(node));
            break;
        }
        case QXmlStreamReader::EndElement: {
            Node node = open.takeLast();
            // The element that empties the stack is the root. Its closing ends the tree.
            if (open.isEmpty()) {
                root = std::move(node);
                haveRoot = true;
            } else {
                open.last().children.append(std::move(node));
            }
            break;
        }
        case QXmlStreamReader::Characters:
            // Character data outside any open element is dropped.
            if (!open.isEmpty())
                open.last().text += reader.text();
            break;
        case QXmlStreamReader::DTD:
            // Entities declared in the file could stand for outside content, which is never read:
            // a file that declares any is refused rather than applied with pieces missing.
            if (!reader.entityDeclarations().isEmpty())
                return Result<Node>::failure(QStringLiteral("Arquivo de esquema com declaração de entidade (linha %1)")
                                                 .arg(reader.lineNumber()));
            break;
        case QXmlStreamReader::EntityReference:
            // Only the predefined and character references are expanded; anything else would
            // need a definition from outside the file.
            return Result<Node>::failure(QStringLiteral("Entidade não resolvida &%1; na linha %2")
                                             .arg(reader.name().toString())
                                             .arg(reader.lineNumber()));
        default:
            break;
        }
    }
    // The reader's own errors, including malformed XML, are reported with line and column, before
    // any check for a missing root.
    if (reader.hasError())
        return Result<Node>::failure(QStringLiteral("Arquivo de esquema inválido: %1 (linha %2, coluna %3)")
                                         .arg(reader.errorString())
                                         .arg(reader.lineNumber())
                                         .arg(reader.columnNumber()));
    // Input without any element (empty or only a prolog) gives no root and is refused.
    if (!haveRoot)
        return Result<Node>::failure(QStringLiteral("Arquivo de esquema vazio"));
    return root;
}

QString withoutAttributes(const Node& node)
{
    return QStringLiteral("Elemento <%1> sem atributos").arg(node.name);
}

DatabaseSection readDatabase(const Node& section)
{
    DatabaseSection result;
    for (const Node& child : section.children)
        if (child.name == QLatin1String("sql") && !child.attribute(QStringLiteral("name")).isEmpty())
            result.names.append(child.attribute(QStringLiteral("name")));
    return result;
}

TableIndexes readIndexes(const Node& indice, QString& problem)
{
    TableIndexes result;
    // Every child becomes an index, whatever its element name. A nameless child is still appended
    // with an empty name, and only the first such child sets the problem.
    for (const Node& child : indice.children) {
        const QString name = child.attribute(QStringLiteral("name")).trimmed();
        if (name.isEmpty() && problem.isEmpty())
            problem = QStringLiteral("Índice <%1> sem nome").arg(child.name);
        result.indexes.append({name, child.text});
    }
    return result;
}

TablesSection readTables(const Node& section)
{
    TablesSection result;
    for (const Node& element : section.children) {
        TableDefinition table;
        // An element without attributes becomes an entry carrying only a problem, so the upgrade
        // stops at its place. Elements named by something else are skipped silently.
        if (element.attributes.isEmpty()) {
            table.problem = withoutAttributes(element);
            result.tables.append(table);
            continue;
        }
        if (!element.namedByFirstAttribute())
            continue;
        table.name = element.firstAttributeValue();
        for (const Node& child : element.children) {
            if (child.name == QLatin1String("restricaoupd")) {
                // A later restricaoupd replaces an earlier one.
                table.restriction = child.text.trimmed();
            } else if (child.name == QLatin1String("sql")) {
                // Each sql child is its own creation step, kept in place among the index steps so
                // the upgrade runs them in file order.
                table.steps.append(TableCreation{child.text});
                table.generatesProcedures = true;
            } else if (child.name == QLatin1String("indice")) {
                table.steps.append(readIndexes(child, table.problem));
            }
        }
        result.tables.append(table);
    }
    return result;
}

void readFieldAdditions(const Node& criaCampos, TableAlteration& table)
{
    for (const Node& field : criaCampos.children) {
        const QString name = field.attribute(QStringLiteral("name")).trimmed();
        // The first flaw found in the table wins. A field with no name or no statement child is
        // still appended so the step order stays intact.
        if (table.problem.isEmpty() && (name.isEmpty() || field.children.isEmpty()))
            table.problem = QStringLiteral("Campo <%1> sem nome ou sem instrução").arg(field.name);
        table.steps.append(FieldAddition{name, field.firstChildText()});
    }
}

void readFieldModifications(const Node& modificacoes, TableAlteration& table)
{
    for (const Node& field : modificacoes.children) {
        // Children other than campo are skipped.
        if (field.name != QLatin1String("campo"))
            continue;
        FieldModification modification;
        modification.field = field.attribute(QStringLiteral("name")).trimmed();
        bool numeric = false;
        // The id is trimmed and parsed whole: "12" gives 12, while "12a" or an empty id leaves
        // numeric false with id 0. That sets the problem unless an earlier one is already there.
        modification.id = field.attribute(QStringLiteral("id")).trimmed().toInt(&numeric);
        modification.statement = field.firstChildText();
        if (table.problem.isEmpty() && (modification.field.isEmpty() || field.children.isEmpty()))
            table.problem = QStringLiteral("Modificação sem campo ou sem instrução");
        if (table.problem.isEmpty() && !numeric)
            table.problem = QStringLiteral("Modificação do campo %1 com id inválido: \"%2\"")
                                .arg(modification.field, field.attribute(QStringLiteral("id")));
        table.steps.append(modification);
    }
}

AlterationsSection readAlterations(const Node& section)
{
    AlterationsSection result;
    for (const Node& element : section.children) {
        TableAlteration table;
        if (element.attributes.isEmpty()) {
            table.problem = withoutAttributes(element);
            result.tables.append(table);
            continue;
        }
        if (!element.namedByFirstAttribute())
            continue;
        table.name = element.firstAttributeValue();
        for (const Node& child : element.children) {
            if (child.name == QLatin1String("cria_campos"))
                readFieldAdditions(child, table);
            else if (child.name == QLatin1String("modificacoes"))
                readFieldModifications(child, table);
            else if (child.name == QLatin1String("sql"))
                table.generatesProcedures = true;
        }
        result.tables.append(table);
    }
    return result;
}

ProceduresSection readProcedures(const Node& section)
{
    ProceduresSection result;
    for (const Node& element : section.children) {
        ProcedureDefinition procedure;
        if (element.attributes.isEmpty()) {
            procedure.problem = withoutAttributes(element);
            result.procedures.append(procedure);
            continue;
        }
        if (!element.namedByFirstAttribute())
            continue;
        procedure.name = element.firstAttributeValue();
        for (const Node& child : element.children)
            if (child.name == QLatin1String("sql"))
                procedure.scripts.append(child.text);
        result.procedures.append(procedure);
    }
    return result;
}

} // namespace

Result<SchemaFile> parseSchemaFile(const QByteArray& xml)
{
    Result<Node> tree = parseTree(xml);
    if (!tree)
        return Result<SchemaFile>::failure(tree.error());
    SchemaFile file;
    // The root element's name is not checked; only its versao attribute and its children are read.
    file.version = tree->attribute(QStringLiteral("versao"));
    for (const Node& section : tree->children) {
        // Unknown section names are skipped. A known section that appears twice is read twice, in
        // place.
        if (section.name == QLatin1String("banco"))
            file.sections.append(readDatabase(section));
        else if (section.name == QLatin1String("tabelas"))
            file.sections.append(readTables(section));
        else if (section.name == QLatin1String("alteracoes"))
            file.sections.append(readAlterations(section));
        else if (section.name == QLatin1String("procedures"))
            file.sections.append(readProcedures(section));
    }
    return file;
}

Result<SchemaFile> readSchemaFile(const QString& path)
{
    QFile file(path);
    // An unreadable file fails with the path and the device's error text, before any parsing.
    if (!file.open(QIODevice::ReadOnly))
        return Result<SchemaFile>::failure(QStringLiteral("Não foi possível ler %1: %2").arg(path, file.errorString()));
    return parseSchemaFile(file.readAll());
}

QString tableCreationScript(const SchemaFile& schema, const QStringList& tables)
{
    QString script;
    for (const auto& section : schema.sections) {
        const auto* tablesSection = std::get_if<TablesSection>(&section);
        if (!tablesSection)
            continue;
        for (const auto& table : tablesSection->tables) {
            // Names are matched exactly as written in the file, without trimming or case folding.
            if (!tables.contains(table.name))
                continue;
            for (const auto& step : table.steps) {
                // The whole sql text is trimmed and followed by ";" and a newline. Since the
                // variant has only two alternatives, every other step is an index step.
                if (const auto* creation = std::get_if<TableCreation>(&step))
                    script += creation->statements.trimmed() + QStringLiteral(";\n");
                else
                    for (const auto& index : std::get<TableIndexes>(step).indexes)
                        script += index.statement.trimmed() + QStringLiteral(";\n");
            }
        }
    }
    return script;
}

} // namespace core
