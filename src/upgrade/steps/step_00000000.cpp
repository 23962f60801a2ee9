// The first step: the market survey and the cashier's daily gift sums, for
// a database that has taken no step yet (its marker reads "00000000" or it
// has no marker row).
#include "upgrade/steps/upgrade_step.h"

// Each statement commits after itself, so a run stopped partway keeps what has already run. The
// tables keep the bracketed, owner-qualified names their statements use, so OBJECT_ID finds the
// same object. The dropped index is recorded on the bare table name, as its drop names it. A
// statement adding several defaults expects one column_default per column. The second primary key
// has no constraint name, so only TableHasPrimaryKey can check it. Each menu insert is checked
// only by its menu_id in t_sys_menu, not by its other values.
UpgradeStep step_00000000() {
    using enum ExpectedKind;
    // clang-format off
    return {"00000000", {
        {"insert into t_sys_menu values ( 'B404' , '系统重新建账' , 'w_sys_system_reset' , 'OTHR' , 'R' , 'NULL' , '110000' , '0' , '0' , '0' , '0' , NULL ) ",
         Commit::after, {{menu_row, "t_sys_menu", "B404"}}},
        {"insert into t_sys_menu values ( '3307' , '市调管理' , 'w_market' , 'OTHR' , 'R' , null , '111111' , '0' , '0' , '0' , '0' , null ) ",
         Commit::after, {{menu_row, "t_sys_menu", "3307"}}},
        {"CREATE TABLE [dbo].[t_rm_market] (\t[com_no] [decimal](16, 0) IDENTITY (1, 1) NOT NULL ,\t[branch_no] [varchar] (6) COLLATE Chinese_PRC_CI_AS NULL ,\t[item_no] [varchar] (20) COLLATE Chinese_PRC_CI_AS NULL ,\t[price] [decimal](16, 4) NULL ,\t[vip_price] [decimal](16, 4) NULL ,\t[sale_price] [decimal](16, 4) NULL ,\t[sale_qty] [decimal](16, 4) NULL ,\t[oper_id] [varchar] (4) COLLATE Chinese_PRC_CI_AS NULL ,\t[oper_date] [datetime] NULL ,\t[other1] [varchar] (100) COLLATE Chinese_PRC_CI_AS NULL ,\t[other2] [varchar] (100) COLLATE Chinese_PRC_CI_AS NULL ) ON [PRIMARY]",
         Commit::after, {{table, "[dbo].[t_rm_market]", {}}}},
        {"ALTER TABLE [dbo].[t_rm_market] WITH NOCHECK ADD \tCONSTRAINT [PK_t_rm_market] PRIMARY KEY  CLUSTERED \t(\t\t[com_no]\t)  ON [PRIMARY]",
         Commit::after, {{primary_key, "[dbo].[t_rm_market]", {}}}},
        {"ALTER TABLE [dbo].[t_rm_market] ADD \tCONSTRAINT [DF__t_rm_mark__price__2D288360] DEFAULT (0) FOR [price],\tCONSTRAINT [DF__t_rm_mark__vip_p__2E1CA799] DEFAULT (0) FOR [vip_price],\tCONSTRAINT [DF__t_rm_mark__sale___2F10CBD2] DEFAULT (0) FOR [sale_price],\tCONSTRAINT [DF__t_rm_mark__sale___3004F00B] DEFAULT (0) FOR [sale_qty]",
         Commit::after, {{column_default, "[dbo].[t_rm_market]", "price"}, {column_default, "[dbo].[t_rm_market]", "vip_price"}, {column_default, "[dbo].[t_rm_market]", "sale_price"}, {column_default, "[dbo].[t_rm_market]", "sale_qty"}}},
        {"CREATE TABLE [dbo].[t_rm_market_detail] ( \t[com_no] [decimal](16, 0) NOT NULL , \t[opponent] [varchar] (40) COLLATE Chinese_PRC_CI_AS NULL , \t[opp_price] [decimal](16, 4) NULL , \t[opp_vipprice] [decimal](16, 4) NULL , \t[other1] [varchar] (100) COLLATE Chinese_PRC_CI_AS NULL , \t[other2] [varchar] (100) COLLATE Chinese_PRC_CI_AS NULL  ) ON [PRIMARY]",
         Commit::after, {{table, "[dbo].[t_rm_market_detail]", {}}}},
        {"ALTER TABLE [dbo].[t_rm_market_detail] ADD  \tCONSTRAINT [DF__t_rm_mark__opp_p__412F7C0D] DEFAULT (0) FOR [opp_price], \tCONSTRAINT [DF__t_rm_mark__opp_v__4223A046] DEFAULT (0) FOR [opp_vipprice]",
         Commit::after, {{column_default, "[dbo].[t_rm_market_detail]", "opp_price"}, {column_default, "[dbo].[t_rm_market_detail]", "opp_vipprice"}}},
        {"drop   INDEX t_sys_pos_status_history.Index_1",
         Commit::after, {{index_dropped, "t_sys_pos_status_history", "Index_1"}}},
        {"CREATE TABLE [dbo].[t_rm_casher_daysum_giv] ( \t[oper_date] [char] (10) COLLATE Chinese_PRC_CI_AS NOT NULL , \t[oper_id] [varchar] (6) COLLATE Chinese_PRC_CI_AS NOT NULL , \t[branch_no] [char] (6) COLLATE Chinese_PRC_CI_AS NOT NULL , \t[giv_amt] [numeric](16, 4) NULL , \t[com_flag] [char] (1) COLLATE Chinese_PRC_CI_AS NULL  ) ON [PRIMARY]",
         Commit::after, {{table, "[dbo].[t_rm_casher_daysum_giv]", {}}}},
        {"ALTER TABLE [dbo].[t_rm_casher_daysum_giv] WITH NOCHECK ADD  \t PRIMARY KEY  CLUSTERED  \t( \t\t[oper_date], \t\t[oper_id], \t\t[branch_no] \t)  ON [PRIMARY] ",
         Commit::after, {{primary_key, "[dbo].[t_rm_casher_daysum_giv]", {}}}},
        {"ALTER TABLE [dbo].[t_rm_casher_daysum_giv] ADD  \tCONSTRAINT [DF__t_rm_cash__giv_a__06C7A760] DEFAULT (0) FOR [giv_amt]",
         Commit::after, {{column_default, "[dbo].[t_rm_casher_daysum_giv]", "giv_amt"}}},
        {" CREATE  INDEX [i_daysum_giv_oper_date] ON [dbo].[t_rm_casher_daysum_giv]([oper_date]) ON [PRIMARY]",
         Commit::after, {{index, "[dbo].[t_rm_casher_daysum_giv]", "i_daysum_giv_oper_date"}}},
        {" CREATE  INDEX [i_daysum_giv_oper_id] ON [dbo].[t_rm_casher_daysum_giv]([oper_id]) ON [PRIMARY]",
         Commit::after, {{index, "[dbo].[t_rm_casher_daysum_giv]", "i_daysum_giv_oper_id"}}},
        {"CREATE  INDEX [i_daysum_giv_branch] ON [dbo].[t_rm_casher_daysum_giv]([branch_no]) ON [PRIMARY]",
         Commit::after, {{index, "[dbo].[t_rm_casher_daysum_giv]", "i_daysum_giv_branch"}}},
        {"CREATE  INDEX [i_daysum_giv_com_flag] ON [dbo].[t_rm_casher_daysum_giv]([com_flag]) ON [PRIMARY]",
         Commit::after, {{index, "[dbo].[t_rm_casher_daysum_giv]", "i_daysum_giv_com_flag"}}},
    }};
    // clang-format on
}
