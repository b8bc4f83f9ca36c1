#pragma once

#include <QValidator>

namespace orders {

// The search box's text rule for every way text gets in (typing, pasting, dropping): "%" is
// never accepted (the query adds it itself) and the letters a to z become upper case.
class SearchTextValidator : public QValidator
{
    Q_OBJECT
public:
    using QValidator::QValidator;
    State validate(QString& input, int& position) const override;
    void fixup(QString& input) const override;
};

} // namespace orders
