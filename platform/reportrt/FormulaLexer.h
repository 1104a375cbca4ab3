// Splits a selection formula into tokens, each with its place in the text so
// that every syntax error can name where it is.
#pragma once

#include "platform/vb/VbError.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace platform::reportrt::formula {

enum class TokenKind {
    Field,    // {Table.Field}; text holds "Table.Field" as written
    Text,     // 'quoted' or "quoted"; text holds the value, quotes undoubled
    Integer,  // integer holds the value
    Decimal,  // decimal holds the value; also an integer too large for 64 bits
    LeftParen,
    RightParen,
    LeftBracket,
    RightBracket,
    Comma,
    Equal,
    NotEqual,
    Less,
    LessEqual,
    Greater,
    GreaterEqual,
    And,
    Or,
    Not,
    Like,
    In,
    To,
    Date,
    DateTime,
    True,
    False,
    End,
};

struct Token {
    TokenKind kind = TokenKind::End;
    qsizetype position = 0;  // index of the first character in the formula
    qsizetype length = 0;
    QString text;
    std::int64_t integer = 0;
    double decimal = 0;
};

// The tokens of the formula, always ending with an End token. Throws
// VbError(err::FormulaSyntax) for text that makes no token.
std::vector<Token> tokenize(const QString& formula);

// "Error in formula at N: detail", N counting characters from 1.
VbError syntaxError(qsizetype position, const QString& detail);

}  // namespace platform::reportrt::formula
