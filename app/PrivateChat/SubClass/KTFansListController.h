#pragma once

#include "PrivateChat/BaseClass/KTBaseIMViewController.h"
#include "PrivateChat/BaseClass/KTBaseParser.h"

#include <memory>

// The users who follow the signed-in user ("粉丝列表"), loaded once per screen.
class KTFansListController : public KTBaseIMViewController {
    Q_OBJECT
public:
    explicit KTFansListController(QObject* parent = nullptr) : KTBaseIMViewController(parent) {}

    void loadView() override;
    void reloadDataSource();
    void onClickLeftButtonItem();

private:
    std::unique_ptr<KTBaseParser> m_parser;
};
