/*
 * Holds the table that drives the reading and defaulting of TDiretivas text fields. Each entry
 * gives the PARAM_PE column name, a pointer to the member, where the value comes from, and the
 * text put in when the field is empty. readDirectives walks it to choose which columns to select
 * and where each value lands, and applyDirectiveDefaults walks it to fill empty fields. The
 * entries follow the record's field order, and LIMITEDIASDELPED is left out because it is an
 * integer handled apart. Entries marked None are never selected and only get their default.
 */
#include "core/directives/DirectiveFields.h"

#include <array>

namespace core {

namespace {

using Source = DirectiveSource;

// Column, field, where it comes from, default when empty.
const std::array Fields = {
    DirectiveField{u"ALERTA_ALVARA", &TDiretivas::ALERTA_ALVARA, Source::ColumnIfPresent, u"N"},
    DirectiveField{u"ACESSAOUTRODESCPADRAO", &TDiretivas::ACESSAOUTRODESCPADRAO, Source::ColumnIfPresent, u"N"},
    DirectiveField{u"EXIBE_VALIDADE_PRODUTO", &TDiretivas::EXIBE_VALIDADE_PRODUTO, Source::ColumnIfPresent, u"N"},
    DirectiveField{u"PERMITE_ITEM_KIT_AVULSO", &TDiretivas::PERMITE_ITEM_KIT_AVULSO, Source::ColumnIfPresent, u"N"},
    DirectiveField{u"RECALCULA_PRECO_PRAZO", &TDiretivas::RECALCULA_PRECO_PRAZO, Source::ColumnIfPresent, u"N"},
    DirectiveField{u"BLK_PED_INF_MIN", &TDiretivas::BLK_PED_INF_MIN, Source::ColumnIfPresent, u"N"},
    DirectiveField{u"CARGA_ANTIGA", &TDiretivas::CARGA_ANTIGA, Source::ColumnIfPresent, u"N"},
    DirectiveField{u"TIPO_ARREDONDAMENTO", &TDiretivas::TIPO_ARREDONDAMENTO, Source::ColumnIfPresent, u"R"},
    DirectiveField{u"REPRESENTATIVIDADE", &TDiretivas::REPRESENTATIVIDADE, Source::ColumnIfPresent, u"N"},
    DirectiveField{u"DESTACA_ESTOQUE_ZERO", &TDiretivas::DESTACA_ESTOQUE_ZERO, Source::ColumnIfPresent, u"N"},
    DirectiveField{u"GRAVA_INFO_DESC", &TDiretivas::GRAVA_INFO_DESC, Source::ColumnIfPresent, u"N"},
    DirectiveField{u"EXIBE_PRECO_ESCALA", &TDiretivas::EXIBE_PRECO_ESCALA, Source::ColumnIfPresent, u"N"},
    DirectiveField{u"FILTRO_FORN", &TDiretivas::FILTRO_FORN, Source::ColumnIfPresent, u"E"},
    DirectiveField{u"FILTRO_REF", &TDiretivas::FILTRO_REF, Source::ColumnIfPresent, u"E"},
    DirectiveField{u"LIVRE1", &TDiretivas::LIVRE1, Source::None, u""},
    DirectiveField{u"GRAVA_PROPOSTA", &TDiretivas::GRAVA_PROPOSTA, Source::None, u"N"},
    DirectiveField{u"FONTE_CLARA_RODAPE", &TDiretivas::FONTE_CLARA_RODAPE, Source::ColumnIfPresent, u"N"},
    DirectiveField{u"COR_TELA_PRINCIPAL", &TDiretivas::COR_TELA_PRINCIPAL, Source::ColumnIfPresent, u"$C0DCC0"},
    DirectiveField{u"COR_TELA_DIGITACAO", &TDiretivas::COR_TELA_DIGITACAO, Source::ColumnIfPresent, u"$C0DCC0"},
    DirectiveField{u"CARREGA_PROD_PROMO", &TDiretivas::CARREGA_PROD_PROMO, Source::ColumnIfPresent, u"M"},
    DirectiveField{u"DESTACA_PROD_PROMO", &TDiretivas::DESTACA_PROD_PROMO, Source::ColumnIfPresent, u"P"},
    DirectiveField{u"REGRA_MINIMO_MAIOR", &TDiretivas::REGRA_MINIMO_MAIOR, Source::ColumnIfPresent, u"N"},
    DirectiveField{u"COR_TELA_CONSULTA", &TDiretivas::COR_TELA_CONSULTA, Source::ColumnIfPresent, u"$C0DCC0"},
    DirectiveField{u"EXIBE_COND_FILHA", &TDiretivas::EXIBE_COND_FILHA, Source::ColumnIfPresent, u"N"},
    DirectiveField{u"TIPO_PROGR", &TDiretivas::TIPO_PROGR, Source::ColumnIfPresent, u"P"},
    DirectiveField{u"DIF_PRECO_FABRICA", &TDiretivas::DIF_PRECO_FABRICA, Source::ColumnIfPresent, u"N"},
    DirectiveField{u"FILTRO_PRINC", &TDiretivas::FILTRO_PRINC, Source::ColumnIfPresent, u"E"},
    DirectiveField{u"FILTRO_CAT", &TDiretivas::FILTRO_CAT, Source::ColumnIfPresent, u"E"},
    DirectiveField{u"REGRA_LIMITE_PROD_VENDA", &TDiretivas::REGRA_LIMITE_PROD_VENDA, Source::ColumnIfPresent, u"N"},
    DirectiveField{u"EXBE_UNIDADE_PADRAO", &TDiretivas::EXBE_UNIDADE_PADRAO, Source::ColumnIfPresent, u"N"},
    DirectiveField{u"PRECO_ESCALONADO", &TDiretivas::PRECO_ESCALONADO, Source::ColumnIfPresent, u""},
    DirectiveField{u"USA_PROGRESSIVO", &TDiretivas::USA_PROGRESSIVO, Source::ColumnIfPresent, u"N"},
    DirectiveField{u"LIVRE2", &TDiretivas::LIVRE2, Source::None, u"N"},
    DirectiveField{u"GRAVA_INFO_VR", &TDiretivas::GRAVA_INFO_VR, Source::ColumnIfPresent, u"N"},
    DirectiveField{u"SEPARA_PED_PROMO", &TDiretivas::SEPARA_PED_PROMO, Source::ColumnIfPresent, u"N"},
    DirectiveField{u"ITEM_SEM_ESTQ", &TDiretivas::ITEM_SEM_ESTQ, Source::ColumnIfPresent, u"N"},
    DirectiveField{u"FILTRO_PROMO", &TDiretivas::FILTRO_PROMO, Source::ColumnIfPresent, u"E"},
    DirectiveField{u"FILTRO_PRD_COND", &TDiretivas::FILTRO_PRD_COND, Source::ColumnIfPresent, u"E"},
    DirectiveField{u"ESTOQUE_FL", &TDiretivas::ESTOQUE_FL, Source::ColumnIfPresent, u"SINAL"},
    DirectiveField{u"EXIBE_PARCELAS", &TDiretivas::EXIBE_PARCELAS, Source::ColumnIfPresent, u"S"},
    DirectiveField{u"PRECO_ESCALA_ST", &TDiretivas::PRECO_ESCALA_ST, Source::ColumnIfPresent, u"S"},
    DirectiveField{u"GRAVA_COND_ITEM", &TDiretivas::GRAVA_COND_ITEM, Source::ColumnIfPresent, u"N"},
    DirectiveField{u"DEL_PED_10DIAS", &TDiretivas::DEL_PED_10DIAS, Source::ColumnIfPresent, u"N"},
    DirectiveField{u"LIVRE3", &TDiretivas::LIVRE3, Source::None, u"N"},
    DirectiveField{u"ST_PROGR", &TDiretivas::ST_PROGR, Source::ColumnIfPresent, u"N"},
    DirectiveField{u"REGRA_QTDE_MULT", &TDiretivas::REGRA_QTDE_MULT, Source::ColumnIfPresent, u"N"},
    DirectiveField{u"GRAVA_INFO_UNID", &TDiretivas::GRAVA_INFO_UNID, Source::ColumnIfPresent, u"N"},
    DirectiveField{u"TIPO_INFO_ESTQ", &TDiretivas::TIPO_INFO_ESTQ, Source::ColumnIfPresent, u"P"},
    DirectiveField{u"GRAVA_INFO_ST", &TDiretivas::GRAVA_INFO_ST, Source::ColumnIfPresent, u"N"},
    DirectiveField{u"EXIBE_LIMITE", &TDiretivas::EXIBE_LIMITE, Source::ColumnIfPresent, u"N"},
    DirectiveField{u"SEPARA_LINHA", &TDiretivas::SEPARA_LINHA, Source::ColumnIfPresent, u"N"},
    DirectiveField{u"HIDE_DESC", &TDiretivas::HIDE_DESC, Source::ColumnIfPresent, u"N"},
    DirectiveField{u"PRAZO_LINHA", &TDiretivas::PRAZO_LINHA, Source::ColumnIfPresent, u"N"},
    DirectiveField{u"TIPO_MIN", &TDiretivas::TIPO_MIN, Source::ColumnIfPresent, u"C"},
    DirectiveField{u"EXIBE_EAN13", &TDiretivas::EXIBE_EAN13, Source::ColumnIfPresent, u"S"},
    DirectiveField{u"HIDE_VR", &TDiretivas::HIDE_VR, Source::ColumnIfPresent, u"N"},
    DirectiveField{u"DtCargaUsu", &TDiretivas::DtCargaUsu, Source::None, u"-"},
    DirectiveField{u"TIPO_SALDO", &TDiretivas::TIPO_SALDO, Source::ColumnIfPresent, u"C"},
    DirectiveField{u"TIPO_UNID_PROD", &TDiretivas::TIPO_UNID_PROD, Source::ColumnIfPresent, u"P"},
    DirectiveField{u"REGRA_SKU", &TDiretivas::REGRA_SKU, Source::ColumnIfPresent, u"N"},
    DirectiveField{u"USA_KIT", &TDiretivas::USA_KIT, Source::ColumnIfPresent, u"N"},
    DirectiveField{u"CPT", &TDiretivas::CPT, Source::ColumnRequired, u"NULL"},
    DirectiveField{u"TIPO_ST", &TDiretivas::TIPO_ST, Source::ColumnIfPresent, u"F"},
    DirectiveField{u"USA_ST", &TDiretivas::USA_ST, Source::ColumnIfPresent, u"N"},
    DirectiveField{u"USUARIO", &TDiretivas::USUARIO, Source::ColumnIfPresent, u"-"},};

} // namespace

// The span views a namespace-scope array that lives for the whole program, so callers may keep
// pointers into it, as readDirectives does with the fields it selects. The column and default
// views point at string literals, so callers call toString when they need a QString.
// ColumnRequired entries are read exactly like ColumnIfPresent ones. The presence of CPT is
// checked by name in readDirectives, not through this table.
std::span<const DirectiveField> directiveTextFields()
{
    // The array's size is fixed by its initialiser, so the span has no end marker. An empty
    // default, as for LIVRE1 and PRECO_ESCALONADO, leaves an empty field empty. With no CPT value,
    // the default "NULL" makes pricesEnciphered() false.
    return Fields;
}

} // namespace core
