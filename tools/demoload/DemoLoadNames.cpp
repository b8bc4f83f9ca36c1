/*
 * Holds the fixed word lists the demo load draws its text from. Each accessor builds a vector of
 * string views over string literals on its first call and returns a reference to that same
 * function-local static on every later call, so the views stay valid for the whole run and the
 * lists never change after construction. The entries carry accented letters (two bytes each in
 * UTF-8), ampersands, apostrophes and embedded double quotes. The product-side producers cycle
 * through a list by remainder, so a list's length decides when names begin to repeat.
 */
#include "tools/demoload/DemoLoadNames.h"

namespace tools {

const std::vector<std::string_view>& DemoNames::drugs()
{
    // Fifty drug names; the product producer takes one as the first word of each description and
    // also writes it alone as the product's active ingredient.
    static const std::vector<std::string_view> list = {
        "DIPIRONA SÓDICA", "PARACETAMOL", "IBUPROFENO", "AMOXICILINA", "AZITROMICINA", "CEFALEXINA",
        "LOSARTANA POTÁSSICA", "HIDROCLOROTIAZIDA", "ENALAPRIL", "ATENOLOL", "SINVASTATINA", "METFORMINA",
        "GLIBENCLAMIDA", "OMEPRAZOL", "PANTOPRAZOL", "RANITIDINA", "DICLOFENACO SÓDICO", "NIMESULIDA",
        "PREDNISONA", "DEXAMETASONA", "LORATADINA", "DESLORATADINA", "CETIRIZINA", "FLUCONAZOL",
        "CLONAZEPAM", "SERTRALINA", "FLUOXETINA", "ÁCIDO ACETILSALICÍLICO", "VITAMINA C EFERVESCENTE",
        "SULFATO FERROSO", "ÁCIDO FÓLICO", "COMPLEXO B", "ESCOPOLAMINA", "SIMETICONA", "BROMOPRIDA",
        "NEOMICINA + BACITRACINA", "CLORIDRATO DE NAFAZOLINA", "SORO FISIOLÓGICO", "ÁLCOOL GEL 70%",
        "PROTETOR SOLAR FPS 50", "SABONETE GLICERINADO", "FRALDA INFANTIL", "ESPARADRAPO", "GAZE ESTÉRIL",
        "LEVOTIROXINA SÓDICA", "ANLODIPINO", "CARVEDILOL", "ESPIRONOLACTONA", "FUROSEMIDA", "VARFARINA"};
    return list;
}

const std::vector<std::string_view>& DemoNames::strengths()
{
    // Fourteen strengths, written as labels print them, with a decimal comma in one case; a
    // product's strength is picked with its number plus one.
    static const std::vector<std::string_view> list = {"5MG", "10MG", "20MG", "25MG", "50MG", "100MG", "250MG",
                                                       "500MG", "750MG", "1G", "200MG/5ML", "500MG/ML", "0,5MG", "2MG"};
    return list;
}

const std::vector<std::string_view>& DemoNames::presentations()
{
    // Fourteen pack descriptions, picked with the product number plus two, so the strength and
    // pack vary alongside the drug.
    static const std::vector<std::string_view> list = {"C/ 10 COMP", "C/ 20 COMP", "C/ 30 COMP", "C/ 14 CÁPS", "C/ 21 CÁPS",
                                                       "FR 100ML", "FR 60ML", "GTS 20ML", "BISNAGA 30G", "AMP 2ML C/ 5",
                                                       "SACHÊ C/ 50", "CX C/ 60 DRÁGEAS", "SPRAY 50ML", "PCT C/ 8"};
    return list;
}

const std::vector<std::string_view>& DemoNames::makers()
{
    // Fourteen makers, taken in order by supplier number; supplier 15 reuses the first entry with
    // its number appended, and each product's full description ends with its supplier's maker.
    static const std::vector<std::string_view> list = {
        "LAB. SÃO LUCAS", "FARMOQUÍMICA ÁVILA", "BIOSINTÉTICA DO VALE", "GENÉRICOS PAULISTAS", "MEDLEY & CIA",
        "LAB. D'ÁGUA SANTA", "INDÚSTRIA FARMACÊUTICA PIRAJÁ", "CRISTÁLIA FARMA", "EUROFARMA BRASÍLIA",
        "LAB. \"BOA SAÚDE\"", "NATULAB MACEIÓ", "PRATI & DONADUZZI", "CIMED GOIÂNIA", "LAB. TEUTO MINEIRO"};
    return list;
}

const std::vector<std::string_view>& DemoNames::pharmacyKinds()
{
    // Kinds of shop, kept as a separate list from the proper names below.
    static const std::vector<std::string_view> list = {"DROGARIA", "FARMÁCIA", "DROGARIA E PERFUMARIA", "FARMÁCIA DE MANIPULAÇÃO",
                                                       "DROGA RÁPIDA", "FARMÁCIA POPULAR"};
    return list;
}

const std::vector<std::string_view>& DemoNames::pharmacyNames()
{
    static const std::vector<std::string_view> list = {
        "SÃO JOÃO", "SANTA LÚCIA", "BOA SAÚDE", "PÃO DE AÇÚCAR", "D'ÁVILA", "NOSSA SENHORA APARECIDA",
        "VIDA & SAÚDE", "\"O BOTICÁRIO DO BAIRRO\"", "CORAÇÃO DE JESUS", "SÃO FRANCISCO DE ASSIS",
        "POPULAR DO POVO", "ITAPOÃ", "JARDIM AMÉRICA", "ESPERANÇA", "BOM JESUS", "CONCEIÇÃO", "GUARÁ", "IPÊ AMARELO"};
    return list;
}

const std::vector<std::string_view>& DemoNames::streets()
{
    static const std::vector<std::string_view> list = {
        "RUA DAS ACÁCIAS", "AV. GETÚLIO VARGAS", "RUA SÃO BENEDITO", "AV. BRASÍLIA", "RUA DOM PEDRO II",
        "TRAVESSA D'AJUDA", "RUA JOSÉ BONIFÁCIO", "AV. JUSCELINO KUBITSCHEK", "RUA TIRADENTES", "PRAÇA DA MATRIZ"};
    return list;
}

const std::vector<std::string_view>& DemoNames::districts()
{
    static const std::vector<std::string_view> list = {"CENTRO", "JARDIM PAULISTA", "VILA MARIANA", "SÃO CRISTÓVÃO",
                                                       "SANTA EFIGÊNIA", "BOA VIAGEM", "JATIÚCA", "SETOR BUENO",
                                                       "ÁGUA VERDE", "PITUBA"};
    return list;
}

const std::vector<std::pair<std::string_view, std::string_view>>& DemoNames::cities()
{
    // Each pair is a city with its two-letter state code, so a row that takes one pair gets a
    // consistent city and state.
    static const std::vector<std::pair<std::string_view, std::string_view>> list = {
        {"SÃO PAULO", "SP"}, {"RIBEIRÃO PRETO", "SP"}, {"SÃO JOSÉ DOS CAMPOS", "SP"}, {"BELO HORIZONTE", "MG"},
        {"UBERLÂNDIA", "MG"}, {"GOIÂNIA", "GO"}, {"BRASÍLIA", "DF"}, {"MACEIÓ", "AL"}, {"BELÉM", "PA"},
        {"FLORIANÓPOLIS", "SC"}, {"CURITIBA", "PR"}, {"VITÓRIA", "ES"}, {"NITERÓI", "RJ"}, {"SALVADOR", "BA"}};
    return list;
}

const std::vector<std::string_view>& DemoNames::groups()
{
    // Twelve group names; group 13 wraps to the first name with " 13" appended, so descriptions
    // stay distinct past the list's end.
    static const std::vector<std::string_view> list = {"ANALGÉSICOS", "ANTIBIÓTICOS", "ANTI-HIPERTENSIVOS", "ANTI-INFLAMATÓRIOS",
                                                       "ANTIALÉRGICOS", "VITAMINAS", "DERMOCOSMÉTICOS", "HIGIENE",
                                                       "MATERIAL HOSPITALAR", "GENÉRICOS", "SIMILARES", "ÉTICOS"};
    return list;
}

} // namespace tools
