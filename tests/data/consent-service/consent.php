onStart:'btnMainConsent=1; if(int_agree==null)[int_iba=0; int_coppa=1; int_coppa_eu=1; int_coppa_wr=1; int_parental_check=0; int_fundingchoice=1; int_skip_fundingchoice=1;] str_probe=str_a&b=c;'
popup_group:{
  popup_age:{
    pic_bg:{ defPic:'BmpBgHoney', x:'-480', y:'-300' }
    txt_title:{ text:'How old are you?', x:'-440', y:'-262', width:'880', height:'70', textSize:'46', align:'center', color:'0x2B2B3A' }
    agebtns20_age:{ x:'0', y:'10' }
    btn_next:{ text:'Next', x:'-160', y:'160', onPress:'int_age=agebtns20_age.userAge; if(agebtns20_age.correctValue==0)[int_age=null;] if(int_age>=18)[goto=popup_consent;] if(int_age<18)[goto=popup_parents_flag;]' }
  }
  popup_parents_flag:{
    pic_bg:{ defPic:'BmpBgHoney', x:'-480', y:'-300' }
    txt_title:{ text:'Ask a grown-up to answer', x:'-440', y:'-262', width:'880', height:'70', textSize:'46', align:'center', color:'0x2B2B3A' }
    prtask_task:{ x:'0', y:'-30', mc.txt_wrong.text:'Not right, try again', onPress:'if(prtask_task.state==1)[int_parental_check=1; goto=popup_consent;] if(prtask_task.state==3)[int_parental_check=0; int_coppa=1; int_coppa_eu=1; int_coppa_wr=1; int_iba=0; int_fundingchoice=0; int_skip_fundingchoice=1; int_agree=1; goto=game;]' }
  }
  popup_consent:{
    pic_bg:{ defPic:'BmpBgHoney', x:'-480', y:'-300' }
    txt_title:{ text:'Your privacy', x:'-440', y:'-262', width:'880', height:'70', textSize:'46', align:'center', color:'0x2B2B3A' }
    txt_info:{ x:'-420', y:'-170', width:'840', height:'240', textSize:'32', align:'center', color:'0x2B2B3A', text:'We and our partners use data to show ads
that fit you. Read our <a color=0xFF9715 underline=1 onPress=[goto=privacy;]>privacy rules</a> here.' }
    btn_accept:{ text:'Accept', x:'-360', y:'110', onPress:'int_iba=1; int_coppa=0; int_coppa_eu=0; int_coppa_wr=0; str_country=str_EU; int_fundingchoice=1; int_skip_fundingchoice=0; int_agree=1; goto=game;' }
    btn_decline:{ text:'No, thanks', x:'40', y:'110', color:'#9FB3C8', onPress:'int_iba=0; int_coppa=0; int_coppa_eu=0; int_coppa_wr=0; str_country=str_EU; int_fundingchoice=1; int_skip_fundingchoice=0; int_agree=1; goto=game;' }
  }
}
