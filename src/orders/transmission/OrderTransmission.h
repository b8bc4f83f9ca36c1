#pragma once

#include <QDateTime>
#include <QString>
#include <QVector>

#include <functional>

namespace platform::db {
class Connection;
class Transaction;
} // namespace platform::db

namespace core {
struct TDiretivas;
}

namespace core {
struct PathConfig;
struct TConfigCon;
} // namespace core

namespace orders {

// A row of the order manager's list, as far as the transmission reads it.
struct TransmitRow
{
    QString ID, ENVIADO, FATURADO, CLIENTE, CODDESTINO, FATURAMENT, PRAZO, PRAZO2, OBSNFE;
    QDateTime DTCRIACAO;

    // Marked for sending: ticked and not billed. The count of the confirmation and the orders
    // written are taken by this one condition.
    bool isToSend() const;
};

struct TransmissionHooks
{
    std::function<void()> preselectSend;                  // the request dialog opens on "Enviar pedidos"
    std::function<void(int previousProgram)> runConnectWorkflow;
};

// `CheckExportMinimum`: false (after the message) when the order does not reach its minimum
// value, or that of one of its product lines.
bool CheckExportMinimum(platform::db::Connection& db, platform::db::Transaction& sessao, const QString& orderKey);

// The order manager's transmit button (`Button1Click`): the marked orders, each tested against its minimum when
// the window's `BLK_PED_INF_MIN` is "S", written as one order JSON file into the order folder of
// the standard order program, and the exchange offered. The order program in use is switched
// to the standard one only while the file is written and restored on every way out.
class OrderTransmission
{
public:
    OrderTransmission(platform::db::Connection& db, platform::db::Transaction& sessao, const core::TDiretivas& windowDirectives,
                      const core::TDiretivas& directives, core::TConfigCon& config, core::PathConfig& paths,
                      TransmissionHooks hooks);

    void transmitMarked(const QVector<TransmitRow>& list);

private:
    void transmit(const QVector<TransmitRow>& list);
    bool writeFile(const QByteArray& document, int counted);

    platform::db::Connection& m_db;
    platform::db::Transaction& m_sessao;
    const core::TDiretivas& m_windowDirectives;
    const core::TDiretivas& m_directives;
    core::TConfigCon& m_config;
    core::PathConfig& m_paths;
    TransmissionHooks m_hooks;
};

} // namespace orders
