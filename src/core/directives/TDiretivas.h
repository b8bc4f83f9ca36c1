#pragma once

#include <QString>

#include <cstdint>

namespace core {

// The directives that steer the order screens: the one row of PARAM_PE, sent by the distributor
// with every load, plus the user's load-date marker. Fields carry their column names and are in
// the table's order; all are texts except LIMITEDIASDELPED. Text tests on them are exact and
// case-sensitive ("S", "N", "NULL", "SINAL", ...). Defaults are in DirectiveFields.cpp.
struct TDiretivas
{
    QString ALERTA_ALVARA;
    QString ACESSAOUTRODESCPADRAO;
    QString EXIBE_VALIDADE_PRODUTO;
    QString PERMITE_ITEM_KIT_AVULSO;
    QString RECALCULA_PRECO_PRAZO;
    QString BLK_PED_INF_MIN;
    QString CARGA_ANTIGA;
    QString TIPO_ARREDONDAMENTO;
    QString REPRESENTATIVIDADE;
    QString DESTACA_ESTOQUE_ZERO;
    QString GRAVA_INFO_DESC;
    QString EXIBE_PRECO_ESCALA;
    QString FILTRO_FORN;
    QString FILTRO_REF;
    QString LIVRE1;
    QString GRAVA_PROPOSTA;
    QString FONTE_CLARA_RODAPE;
    QString COR_TELA_PRINCIPAL;
    QString COR_TELA_DIGITACAO;
    QString CARREGA_PROD_PROMO;
    QString DESTACA_PROD_PROMO;
    QString REGRA_MINIMO_MAIOR;
    std::int32_t LIMITEDIASDELPED = 0;
    QString COR_TELA_CONSULTA;
    QString EXIBE_COND_FILHA;
    QString TIPO_PROGR;
    QString DIF_PRECO_FABRICA;
    QString FILTRO_PRINC;
    QString FILTRO_CAT;
    QString REGRA_LIMITE_PROD_VENDA;
    QString EXBE_UNIDADE_PADRAO;
    QString PRECO_ESCALONADO;
    QString USA_PROGRESSIVO;
    QString LIVRE2;
    QString GRAVA_INFO_VR;
    QString SEPARA_PED_PROMO;
    QString ITEM_SEM_ESTQ;
    QString FILTRO_PROMO;
    QString FILTRO_PRD_COND;
    QString ESTOQUE_FL;
    QString EXIBE_PARCELAS;
    QString PRECO_ESCALA_ST;
    QString GRAVA_COND_ITEM;
    QString DEL_PED_10DIAS;
    QString LIVRE3;
    QString ST_PROGR;
    QString REGRA_QTDE_MULT;
    QString GRAVA_INFO_UNID;
    QString TIPO_INFO_ESTQ;
    QString GRAVA_INFO_ST;
    QString EXIBE_LIMITE;
    QString SEPARA_LINHA;
    QString HIDE_DESC;
    QString PRAZO_LINHA;
    QString TIPO_MIN;
    QString EXIBE_EAN13;
    QString HIDE_VR;
    QString DtCargaUsu;
    QString TIPO_SALDO;
    QString TIPO_UNID_PROD;
    QString REGRA_SKU;
    QString USA_KIT;
    QString CPT;
    QString TIPO_ST;
    QString USA_ST;
    QString USUARIO;

    // Item prices are kept enciphered when CPT names a cipher ("NULL": plain prices).
    bool pricesEnciphered() const { return CPT != u"NULL"; }
};

// A switch among the directives is on when it holds "S" or "O".
inline bool isSOrO(const QString& value)
{
    return value == u"S" || value == u"O";
}

// ApplyDirectiveDefaults: every empty text field takes its default (fields without one stay
// empty) and LIMITEDIASDELPED 0 becomes 10. A text of blanks is not empty.
void applyDirectiveDefaults(TDiretivas& directives);

// What a window works with when PARAM_PE cannot be read: every field at its default, and
// DtCargaUsu from the parameter file as always.
TDiretivas defaultDirectives();

} // namespace core
